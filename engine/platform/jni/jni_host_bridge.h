// The host bridge on Android: host calls are Java method calls on the running activity, and the
// host answers through a native method bound to one of its classes.
//
// Every call fetches the activity anew from a static field of the player class (the activity can
// be replaced while the game runs), looks the method up as `void name(String…)` with as many
// strings as the call has (0 to 3), calls it, and deletes its local references and clears any
// pending Java exception, also when it fails. A thread the VM does not know yet is attached for the
// rest of its life.
//
// The answer path is `static native void nativeSendMessage(String object, String method,
// String value)` on the callback class; it may be called from any Java thread and only queues the
// answer. Answers go to the inbox of the most recently connected bridge.
#pragma once

#include <jni.h>

#include <string>

#include "engine/platform/host_bridge.h"

namespace mt {

// The game's own player class, in the application's package: a build setting
// (MT_ANDROID_PLAYER_CLASS), so that the name the game reads its activity from is ours to fix.
#ifndef MT_ANDROID_PLAYER_CLASS
#define MT_ANDROID_PLAYER_CLASS "com/mototrial/game/MotoTrialPlayer"
#endif

struct JniHostSettings {
    // Class holding the activity, as a JNI class name.
    std::string playerClass = MT_ANDROID_PLAYER_CLASS;
    std::string activityField = "currentActivity";
    std::string activityType = "Landroid/app/Activity;";
    // Class declaring nativeSendMessage: by default the player class too. Empty: nothing is bound.
    std::string callbackClass = MT_ANDROID_PLAYER_CLASS;
};

class JniHostBridge : public HostBridge {
public:
    // `vm` must outlive the bridge. Classes are looked up on the constructing thread, whose class
    // loader knows the application's classes (on Android: the thread that loaded the library).
    JniHostBridge(JavaVM* vm, JniHostSettings settings = {});
    ~JniHostBridge() override;
    JniHostBridge(const JniHostBridge&) = delete;
    JniHostBridge& operator=(const JniHostBridge&) = delete;

    bool call(const HostCall& c) override;
    void connect(std::shared_ptr<HostInbox> inbox) override;

    const JniHostSettings& settings() const { return settings_; }
    // Whether nativeSendMessage was bound on the callback class.
    bool callbacksBound() const { return callbacksBound_; }

private:
    JNIEnv* env();
    jclass playerClass(JNIEnv* env);
    bool bindCallbacks(JNIEnv* env);

    JavaVM* vm_;
    JniHostSettings settings_;
    jclass playerClass_ = nullptr;  // global reference once found
    bool callbacksBound_ = false;
};

}  // namespace mt
