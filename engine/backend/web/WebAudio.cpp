/*
 * Plays effects and one music track through JavaScript kept in Module.quillAudio, while the C++
 * side checks names, finds paths and remembers what should be playing. The constructor must create
 * the page object first; _available guards each later call into it. Decoding is asynchronous, so a
 * play call registers a callback that starts the voice once the buffer is there. Music state
 * exists on both sides, and the pause flag has to change on both together.
 */
#include "engine/backend/web/WebAudio.h"

#include <emscripten.h>

#include "engine/audio/AudioVolume.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// The page side: one context, decoded buffers by name, one music voice.
EM_JS(int, quill_audio_init, (), {
    var Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return 0;
    var a = Module.quillAudio = {ctx : new Ctx(), buffers : {}, waiting : {}, music : null};
    var unlock = function() {
        // The listeners stay installed, so a context suspended again later resumes on the next
        // input. They listen in the capture phase, ahead of handlers on the page's elements.
        if (a.ctx.state != "running") a.ctx.resume();
    };
    [ "pointerdown", "touchend", "keydown", "mousedown" ].forEach(
        function(type) { window.addEventListener(type, unlock, true); });
    a.load = function(name, path, then) {
        // A clip is decoded, being decoded or unknown. Decoded clips call back at once, before
        // load returns; those under way add the callback to the list, so one decode serves every
        // request.
        if (a.buffers[name]) return then && then(a.buffers[name]);
        if (a.waiting[name]) return then && a.waiting[name].push(then);
        a.waiting[name] = then ? [then] : [];
        var bytes;
        try {
            bytes = FS.readFile(path);
        } catch (e) {
            // Dropping the entry lets a later request try again.
            delete a.waiting[name];
            return;
        }
        var done = function(buffer) {
            a.buffers[name] = buffer;
            // The buffer is stored and the waiting entry removed before the callbacks run, so a
            // callback that loads the same clip finds it decoded.
            var list = a.waiting[name] || [];
            delete a.waiting[name];
            list.forEach(function(f) { f(buffer); });
        };
        // decodeAudioData detaches the buffer it is given, so it gets a copy cut to the clip's own
        // bytes.
        a.ctx.decodeAudioData(
            bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length), done,
            function() { delete a.waiting[name]; });
    };
    a.voice = function(buffer, volume, loop, offset) {
        // A source node can be started only once, so every play and every resume needs a new one.
        var src = a.ctx.createBufferSource();
        var gain = a.ctx.createGain();
        src.buffer = buffer;
        src.loop = loop;
        gain.gain.value = volume;
        src.connect(gain);
        gain.connect(a.ctx.destination);
        src.start(0, offset || 0);
        return {src : src, gain : gain};
    };
    return 1;
});

EM_JS(void, quill_audio_load, (const char* name, const char* path),
      { Module.quillAudio.load(UTF8ToString(name), UTF8ToString(path)); });

// Lateness is measured on the audio context's clock: asked at 12.0, a clip ready at 12.3 plays and
// one ready at 12.6 does not.
EM_JS(void, quill_audio_effect, (const char* name, const char* path, float volume), {
    var a = Module.quillAudio;
    var asked = a.ctx.currentTime;
    a.load(
        UTF8ToString(name), UTF8ToString(path), function(buffer) {
            // A clip that took long to decode is late: it is dropped, not played
            // out of step.
            if (a.ctx.currentTime - asked < 0.5) a.voice(buffer, volume, false);
        });
});

EM_JS(void, quill_audio_music, (const char* name, const char* path, int loop, float volume), {
    var a = Module.quillAudio;
    if (a.music && a.music.voice) a.music.voice.src.stop();
    var m = a.music = new Object();
    m.name = UTF8ToString(name);
    m.loop = !!loop;
    m.volume = volume;
    m.voice = null;
    m.paused = false;
    m.ended = false;
    m.startedAt = 0;
    m.offset = 0;
    m.buffer = null;
    a.load(
        m.name, UTF8ToString(path), function(buffer) {
            // Other music was started, or the music stopped, while this track was decoding.
            if (a.music != m) return;
            m.buffer = buffer;
            // If paused during decoding, only the buffer is kept, and resuming starts the track
            // from offset 0.
            if (!m.paused) {
                m.voice = a.voice(buffer, m.volume, m.loop, 0);
                m.startedAt = a.ctx.currentTime;
                m.voice.src.onended = function() {
                    if (a.music == m && !m.paused && !m.loop) m.ended = true;
                };
            }
        });
});

// The volume is stored even without a voice, so a track still decoding or paused starts with it.
EM_JS(void, quill_audio_music_volume, (float volume), {
    var m = Module.quillAudio.music;
    if (!m) return;
    m.volume = volume;
    if (m.voice) m.voice.gain.gain.value = volume;
});

EM_JS(void, quill_audio_music_pause, (int pause), {
    var a = Module.quillAudio;
    var m = a.music;
    if (!m || m.paused == !!pause) return;
    m.paused = !!pause;
    if (!m.buffer) return;
    if (pause) {
        if (m.voice) {
            // The remainder keeps a looped track inside its buffer: in a 10 s clip, offset 8 plus
            // 5 s played gives 3.
            m.offset = (m.offset + a.ctx.currentTime - m.startedAt) % m.buffer.duration;
            // The ended event of stop() arrives later, perhaps after a resume has cleared the
            // pause flag, and would then mark the track as ended.
            m.voice.src.onended = null;
            m.voice.src.stop();
            m.voice = null;
        }
    } else {
        m.voice = a.voice(m.buffer, m.volume, m.loop, m.offset);
        // Restarted here so the next pause adds only the time played since this resume.
        m.startedAt = a.ctx.currentTime;
        m.voice.src.onended = function() {
            if (a.music == m && !m.paused && !m.loop) m.ended = true;
        };
    }
});

EM_JS(void, quill_audio_music_stop, (), {
    var a = Module.quillAudio;
    if (a.music && a.music.voice) {
        a.music.voice.src.onended = null;
        a.music.voice.src.stop();
    }
    a.music = null;
});

EM_JS(int, quill_audio_music_ended, (), {
    var m = Module.quillAudio.music;
    return m && m.ended ? 1 : 0;
});

}  // namespace

WebAudio::WebAudio(std::string assetsRoot) : _assets(std::move(assetsRoot)) {
    _available = quill_audio_init() != 0;
    if (!_available) LogWarning("this browser has no WebAudio; the game runs silently");
}

// Fills path only when the name is valid. Success means the clip was found, not that it can be
// decoded.
AudioResult WebAudio::Resolve(const std::string& name, std::string& path) const {
    if (!AudioAssets::ValidName(name)) return AudioResult::Fail("invalid clip name '" + name + "'");
    path = _assets.PathOf(name);
    if (path.empty()) return AudioResult::Fail("no clip named '" + name + "'");
    return AudioResult::Ok();
}

AudioResult WebAudio::LoadClip(const std::string& name) {
    std::string path;
    AudioResult r = Resolve(name, path);
    // The page copies both strings before the call returns, so they need not outlive it.
    if (r && _available) quill_audio_load(name.c_str(), path.c_str());
    return r;
}

std::vector<std::string> WebAudio::ClipNames(const std::string& folder) const {
    return _assets.NamesIn(folder);
}

AudioResult WebAudio::PlayEffect(const std::string& name, float volume) {
    std::string path;
    AudioResult r = Resolve(name, path);
    if (r && _available) quill_audio_effect(name.c_str(), path.c_str(), AudioVolume::Clamp(volume));
    return r;
}

AudioResult WebAudio::PlayMusic(const std::string& name, bool loop, float volume) {
    std::string path;
    AudioResult r = Resolve(name, path);
    // An unknown name leaves the current music and its state untouched.
    if (!r) return r;
    _music = name;
    _paused = false;
    _musicVolume = AudioVolume::Clamp(volume);
    if (_available) quill_audio_music(name.c_str(), path.c_str(), loop ? 1 : 0, _musicVolume);
    return r;
}

void WebAudio::SetMusicVolume(float volume) {
    _musicVolume = AudioVolume::Clamp(volume);
    if (_available) quill_audio_music_volume(_musicVolume);
}

void WebAudio::PauseMusic() {
    if (_music.empty() || _paused) return;
    _paused = true;
    if (_available) quill_audio_music_pause(1);
}

void WebAudio::ResumeMusic() {
    if (_music.empty() || !_paused) return;
    _paused = false;
    if (_available) quill_audio_music_pause(0);
}

void WebAudio::StopMusic() {
    // The volume is kept, so MusicVolume still reports the last one set.
    _music.clear();
    _paused = false;
    if (_available) quill_audio_music_stop();
}

bool WebAudio::IsMusicPlaying() const {
    if (_music.empty() || _paused) return false;
    // Without WebAudio nothing reports an end, so even unlooped music counts as playing until it
    // is paused or stopped.
    return !_available || quill_audio_music_ended() == 0;
}

}  // namespace engine
