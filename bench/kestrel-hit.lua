ardour {
	["type"]    = "dsp",
	name        = "Kestrel Hit",
	category    = "Utility",
	license     = "MIT",
	author      = "Brightmoor",
	description = [[White noise at -18 dBFS for the session's first second, then silence: a track that is silent but for one hit.]]
}

function dsp_ioconfig ()
	return { { audio_in = -1, audio_out = -1 } }
end

local cmem = nil
local gen = nil
local rate = 48000

function dsp_init (r)
	rate = r
	cmem = ARDOUR.DSP.DspShm (8192)
	gen = ARDOUR.DSP.Generator ()
	gen:set_type (ARDOUR.DSP.NoiseType.UniformWhiteNoise)
end

function dsp_run (ins, outs, n_samples)
	-- Frames of this cycle before the end of the first second.
	local left = rate - Session:transport_sample ()
	local loud = math.max (0, math.min (n_samples, left))
	for c = 1, #outs do
		if ins[c] ~= outs[c] then
			ARDOUR.DSP.copy_vector (outs[c], ins[c], n_samples)
		end
		if loud > 0 then
			gen:run (cmem:to_float (0), loud)
			ARDOUR.DSP.mix_buffers_with_gain (outs[c], cmem:to_float (0), loud, 0.125)
		end
	end
end
