// engine/audio — clips, sources, master volume and global pause, on a replaceable backend.
#pragma once

#include "engine/audio/audio_backend.h"         // AudioBackend: what OpenAL or silence implements
#include "engine/audio/audio_clip.h"            // AudioClip: a named sound
#include "engine/audio/audio_service.h"         // AudioService, AudioListener facade
#include "engine/audio/audio_source.h"          // AudioSource component
#include "engine/audio/audio_types.h"           // registerAudioTypes
#include "engine/audio/silent_audio_backend.h"  // SilentAudioBackend: headless
