-- The reverb's presets in Ardour, headless:
--   ardour7-lua presets.lua FOLDER NAME vst3|lv2 PRESET [LABEL…]
-- prints "missing LABEL" for each factory preset label Ardour does not list, then the
-- values after loading PRESET ("factory …"), then the values a fresh instance gets from a
-- user preset saved after PRESET with Room Width at 0.125 ("user …").
local dir, name, kind, chosen = arg[1], arg[2], arg[3], arg[4]
AudioEngine:set_backend("None (Dummy)", "", "")
local s = create_session(dir, name, 44100)
assert(s, "no session")
local t = s:new_audio_track(2, 2, nil, 1, "T", ARDOUR.PresentationInfo.max_order,
                            ARDOUR.TrackMode.Normal, true):front()
local function add(at)
  local p
  if kind == "vst3" then
    p = ARDOUR.LuaAPI.new_plugin(s, "565354424D4B53626D6B65737472656C", ARDOUR.PluginType.VST3, "")
  else
    p = ARDOUR.LuaAPI.new_plugin(s, "urn:brightmoor:kestrel", ARDOUR.PluginType.LV2, "")
  end
  assert(not p:isnil(), "no plug-in")
  t:add_processor_by_index(p, at, nil, true)
  return p, p:to_plugininsert():plugin(0)
end
-- The engine runs: a change reaches the processor, and its answer the host, in a cycle.
local function settle() os.execute("sleep 0.5") end
local function values(label, p)
  local line = label
  for i = 0, 13 do line = line .. string.format(" %.6g", ARDOUR.LuaAPI.get_processor_param(p, i)) end
  print(line)
end
local p, plugin = add(0)
for i = 5, #arg do
  if not plugin:preset_by_label(arg[i]) then print("missing " .. arg[i]) end
end
assert(plugin:load_preset(plugin:preset_by_label(chosen)), "the preset did not load")
settle()
values("factory", p)
ARDOUR.LuaAPI.set_processor_param(p, 8, 0.125)
settle()
assert(plugin:save_preset("Kestrel Test Room"), "no user preset saved")
local q, fresh = add(1)
assert(fresh:load_preset(fresh:preset_by_label("Kestrel Test Room")), "the user preset did not load")
settle()
values("user", q)
close_session()
