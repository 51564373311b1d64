ardour {
	["type"]    = "dsp",
	name        = "Session Impulse",
	category    = "Utility",
	license     = "MIT",
	author      = "Quenfold",
	description = [[One full-scale sample at the session's sample 0 while the transport rolls, silence elsewhere: the test signal of tools/ardour-session.sh]]
}

function dsp_ioconfig ()
	return { [1] = { audio_in = -1, audio_out = -1 }, }
end

function dsp_run (ins, outs, n_samples)
	for c = 1, #outs do
		ARDOUR.DSP.memset (outs[c], 0, n_samples)
	end
	if Session:transport_rolling () then
		local position = Session:transport_sample ()
		if position <= 0 and position + n_samples > 0 then
			for c = 1, #outs do
				outs[c]:array ()[1 - position] = 1.0
			end
		end
	end
end
