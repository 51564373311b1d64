-- One whole session's life in Ardour's headless session tool (luasession, run through Debian's
-- ardour7-lua): create a session, add a mono track with an impulse and the plug-in under test,
-- render the first 4 s through the export, save, close. tools/ardour-session.sh runs it; it reads
-- what to load from the environment:
--   LIFE_DIR      a fresh folder for the session and the rendered file
--   LIFE_PLUGIN   the plug-in's name as Ardour lists it ("Corvale", "Dragonfly Hall Reverb")
--   LIFE_FORMAT   LXVST, VST3 or LV2
-- The last line it prints is "session life: closed" once the session is closed.

local folder = assert (os.getenv ("LIFE_DIR"), "LIFE_DIR is not set")
local name = assert (os.getenv ("LIFE_PLUGIN"), "LIFE_PLUGIN is not set")
local formats = { LXVST = ARDOUR.PluginType.LXVST, VST3 = ARDOUR.PluginType.VST3, LV2 = ARDOUR.PluginType.LV2 }
local format = assert (formats[os.getenv ("LIFE_FORMAT") or ""], "LIFE_FORMAT is not LXVST, VST3 or LV2")
local rate = 48000
-- Ardour's own "WAV @ session-rate" preset (/usr/share/ardour7/export/wav.preset).
local wav_preset = "75969a1c-3133-4694-864b-a1fa50e43348"

-- The dummy backend needs no sound hardware; release builds hide it unless asked.
ARDOUR.config ():set_hide_dummy_backend (false)
assert (not AudioEngine:set_backend ("None (Dummy)", "", ""):isnil (), "no dummy backend")
assert (AudioEngine:start (false) == 0, "the audio engine did not start")

assert (create_session (folder .. "/session", "life", rate), "the session was not created")

-- Every reference into the session lives in this function's locals, so that the collection below
-- drops them before the session goes: luasession's own teardown reads freed memory when a script
-- still holds tracks or processors of a closed session.
local function live ()
	local tracks = Session:new_audio_track (1, 2, nil, 1, "Reverb", ARDOUR.PresentationInfo.max_order,
		ARDOUR.TrackMode.Normal, true)
	local track = tracks:front ()
	assert (not track:isnil (), "no track")

	local impulse = ARDOUR.LuaAPI.new_luaproc (Session, "Session Impulse")
	assert (not impulse:isnil (), "no impulse processor (impulse.lua not in the scripts folder)")
	assert (track:add_processor_by_index (impulse, 0, nil, true) == 0, "the impulse was not inserted")

	local plugin = ARDOUR.LuaAPI.new_plugin (Session, name, format, "")
	assert (not plugin:isnil (), "no plug-in \"" .. name .. "\" of that format")
	assert (track:add_processor_by_index (plugin, 1, nil, true) == 0, "the plug-in was not inserted")

	local export = Session:simple_export ()
	export:set_name ("render")
	export:set_folder (folder .. "/out")
	export:set_range (0, 4 * rate)
	assert (export:set_preset (wav_preset), "no WAV export preset")
	assert (export:run_export (), "the export failed")
end

live ()
collectgarbage ()
collectgarbage ()

assert (Session:save_state ("", false, false, false, false, false) == 0, "the session was not saved")
close_session ()
print ("session life: closed")
