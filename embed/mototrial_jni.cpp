// The game as a library inside a host activity: JNI_OnLoad binds the native methods of
// mototrial.MotoTrial, which run one game at a time on the thread that started it.
#include <jni.h>

#include <memory>
#include <mutex>
#include <string>

#include "app/game_app.h"
#include "engine/core/world.h"
#include "engine/platform/host_service.h"
#include "engine/platform/jni/jni_host_bridge.h"

namespace {

// Set when the library loads, before the native methods are bound, so gameStart can hand it to the
// host bridge.
JavaVM* theVm = nullptr;

// The running game; the mutex guards the pointer for answers coming from other threads.
std::mutex gameMutex;
// Null means that no game is running. A game is put here only once it has begun successfully.
std::unique_ptr<mt::GameApp> game;

// Copies the characters out so that the Java buffer can be released here. A null string and a
// failed conversion both come back as empty.
std::string text(JNIEnv* env, jstring s) {
    if (!s) return {};
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (!chars) return {};
    std::string out(chars);
    env->ReleaseStringUTFChars(s, chars);
    return out;
}

jboolean JNICALL gameStart(JNIEnv* env, jclass, jstring content, jstring prefs, jstring scene, jstring input,
                       jboolean headless, jstring playerClass, jstring activityType) {
    // Held until the game is in place, so a message from another thread waits for the start to
    // finish and then finds the game.
    std::lock_guard lock(gameMutex);
    if (game) return JNI_FALSE;
    mt::AppOptions o;
    o.content = text(env, content);
    o.prefs = text(env, prefs);
    o.scene = text(env, scene);
    o.input = text(env, input);
    o.headless = headless == JNI_TRUE;
    if (o.content.empty()) o.content = mt::defaultContentFolder();
    mt::JniHostSettings host;
    // An empty class name or activity type leaves the default of the settings in force.
    if (std::string c = text(env, playerClass); !c.empty()) host.playerClass = c;
    if (std::string t = text(env, activityType); !t.empty()) host.activityType = t;
    auto app = std::make_unique<mt::GameApp>(std::move(o), std::make_unique<mt::JniHostBridge>(theVm, host));
    int exitCode = 0;
    // On failure the half-started app is destroyed on return and the pointer stays null, so start
    // can be called again.
    if (!app->begin(exitCode)) return JNI_FALSE;
    game = std::move(app);
    return JNI_TRUE;
}

jboolean JNICALL gameFrame(JNIEnv*, jclass, jfloat seconds) {
    // Frames run without the lock: only the game thread starts, runs and stops a game.
    mt::GameApp* g = nullptr;
    {
        std::lock_guard lock(gameMutex);
        g = game.get();
    }
    // The comparison also turns away NaN. False means that no frame ran or that frame itself
    // returned false.
    return g && seconds >= 0 && g->frame(seconds) ? JNI_TRUE : JNI_FALSE;
}

void JNICALL gameSendMessage(JNIEnv* env, jclass, jstring object, jstring method, jstring value) {
    // The strings are converted before locking, which keeps the JNI work outside the lock.
    mt::HostCallback cb{text(env, object), text(env, method), text(env, value)};
    // Kept through the post, so that gameStop cannot take the game away between the test and the
    // use.
    std::lock_guard lock(gameMutex);
    if (!game) return;
    if (auto* host = game->world().service<mt::HostService>()) host->inbox().post(std::move(cb));
}

void setForeground(bool foreground) {
    mt::GameApp* g = nullptr;
    {
        std::lock_guard lock(gameMutex);
        g = game.get();
    }
    if (g) g->setForeground(foreground);
}

void JNICALL gamePause(JNIEnv*, jclass) { setForeground(false); }
void JNICALL gameResume(JNIEnv*, jclass) { setForeground(true); }

jstring JNICALL gameReport(JNIEnv* env, jclass) {
    std::string json;
    {
        // Only the report is built under the lock; without a game the Java side receives an empty
        // string.
        std::lock_guard lock(gameMutex);
        if (game) json = game->report().dump();
    }
    return env->NewStringUTF(json.c_str());
}

jint JNICALL gameStop(JNIEnv*, jclass) {
    // The game is taken out under the lock but ended outside it. Messages that arrive meanwhile
    // find no game and are dropped, and a second stop returns 0.
    std::unique_ptr<mt::GameApp> g;
    {
        std::lock_guard lock(gameMutex);
        g = std::move(game);
    }
    return g ? g->end() : 0;
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    theVm = vm;
    JNIEnv* env = nullptr;
    // Returning JNI_ERR from here makes the loading of the library fail.
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    jclass cls = env->FindClass("mototrial/MotoTrial");
    if (!cls) return JNI_ERR;
    // Each signature has to match both the Java declaration and the C++ parameters after the first
    // two. For start that is four strings, a boolean and two strings, returning a boolean.
    const JNINativeMethod methods[] = {
        {const_cast<char*>("start"),
         const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;ZLjava/lang/String;"
                           "Ljava/lang/String;)Z"),
         reinterpret_cast<void*>(&gameStart)},
        {const_cast<char*>("frame"), const_cast<char*>("(F)Z"), reinterpret_cast<void*>(&gameFrame)},
        {const_cast<char*>("sendMessage"), const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&gameSendMessage)},
        {const_cast<char*>("pause"), const_cast<char*>("()V"), reinterpret_cast<void*>(&gamePause)},
        {const_cast<char*>("resume"), const_cast<char*>("()V"), reinterpret_cast<void*>(&gameResume)},
        {const_cast<char*>("report"), const_cast<char*>("()Ljava/lang/String;"), reinterpret_cast<void*>(&gameReport)},
        {const_cast<char*>("stop"), const_cast<char*>("()I"), reinterpret_cast<void*>(&gameStop)},
    };
    const jint n = static_cast<jint>(sizeof methods / sizeof methods[0]);
    const bool ok = env->RegisterNatives(cls, methods, n) == JNI_OK;
    // The bindings belong to the class itself, so the local reference is no longer needed.
    env->DeleteLocalRef(cls);
    return ok ? JNI_VERSION_1_6 : JNI_ERR;
}
