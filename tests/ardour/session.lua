-- A session with a track of noise into the reverb, two parameters set, saved:
--   ardour7-lua session.lua FOLDER NAME vst2|vst3|lv2[+bypass|+preset|+hit]|none[+hit]
--                           [TRACKS] [RATE]
-- TRACKS tracks (1 by default) each have their own instance; RATE defaults to 44100.
-- "+bypass": the host's own bypass switch is on; "+preset": the factory preset "Large
-- Hall" from the host's preset menu instead of the two values; "+hit": noise for the
-- first second only (bench/kestrel-hit.lua, installed in the user's scripts); "none": the
-- noise alone.
local dir, name = arg[1], arg[2]
local kind, bypass = arg[3]:gsub("%+bypass$", "")
local preset, hit
kind, preset = kind:gsub("%+preset$", "")
kind, hit = kind:gsub("%+hit$", "")
local tracks, rate = tonumber(arg[4] or "1"), tonumber(arg[5] or "44100")
AudioEngine:set_backend("None (Dummy)", "", "")
local s = create_session(dir, name, rate)
assert(s, "no session")
for n = 1, tracks do
  local t = s:new_audio_track(2, 2, nil, 1, n == 1 and "T" or ("T" .. n),
                              ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal,
                              true):front()
  -- Ardour's own noise generator: the same samples in every session.
  t:add_processor_by_index(ARDOUR.LuaAPI.new_luaproc(s, hit > 0 and "Kestrel Hit" or "ACE Noise"),
                           0, nil, true)
  local p
  if kind == "none" then
    goto next
  elseif kind == "vst3" then
    p = ARDOUR.LuaAPI.new_plugin(s, "565354424D4B53626D6B65737472656C", ARDOUR.PluginType.VST3, "")
  elseif kind == "vst2" then
    p = ARDOUR.LuaAPI.new_plugin(s, "BM Kestrel", ARDOUR.PluginType.LXVST, "")
  else
    p = ARDOUR.LuaAPI.new_plugin(s, "urn:brightmoor:kestrel", ARDOUR.PluginType.LV2, "")
  end
  assert(not p:isnil(), "no plug-in")
  t:add_processor_by_index(p, 1, nil, true)
  if preset > 0 then
    local plugin = p:to_plugininsert():plugin(0)
    assert(plugin:load_preset(plugin:preset_by_label("Large Hall")), "no preset loaded")
    os.execute("sleep 0.5") -- a cycle of the engine: the processor takes it
  else
    ARDOUR.LuaAPI.set_processor_param(p, 8, 0.5)   -- Room Width
    ARDOUR.LuaAPI.set_processor_param(p, 11, 0.25) -- Feedback
  end
  if bypass > 0 then
    -- The switch on the plug-in's strip: a plug-in that declares its own gets it.
    p:to_plugininsert():enable(false)
    assert(p:active(), "the host cut the plug-in out instead of handing it the switch")
  end
  ::next::
end
s:save_state("")
close_session()
print("session saved")
