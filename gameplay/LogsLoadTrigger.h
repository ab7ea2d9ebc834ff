#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace platform {
class AudioSource;
}

namespace loghaul {

// The load bed's counting volume: a thud for every log put in, and in a log-loading level the
// count of logs lying in it.
class LogsLoadTrigger : public platform::Component {
  public:
    platform::AudioClipPtr fallSound;

    void onStart() override;
    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;

    platform::AudioSource* audioSource() const { return source.get(); }

  private:
    platform::Ref<platform::AudioSource> source;
};

}  // namespace loghaul
