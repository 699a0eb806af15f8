/*
 * Calls void methods on the Java activity held in a static field of the player class, and passes
 * the messages Java sends back to the connected inbox. Construction looks up the player class and
 * registers the native callback; connect then chooses the inbox that callback posts to, and
 * messages arriving before that are dropped. Each call attaches its thread to the VM if needed,
 * fetches the current activity, finds the method by its argument count and clears any Java
 * exception into the error text. The callback's target is shared by all bridges of the process and
 * guarded by a mutex.
 */
#include "engine/platform/jni/jni_host_bridge.h"

#include <mutex>
#include <string_view>
#include <type_traits>

namespace mt {
namespace {

// Java strings are UTF-16; the game's are UTF-8. NewStringUTF / GetStringUTFChars would speak
// "modified UTF-8", which differs for characters outside the BMP, so we convert ourselves.
// Malformed input becomes U+FFFD rather than garbage on the other side.
constexpr char16_t kReplacement = 0xFFFD;

std::u16string toUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length: 0xE2 means 3. A stray continuation byte or an
        // impossible lead gives 0.
        int n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || i + n > s.size()) {
            out += kReplacement;
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte: for n = 3 the mask is 0x7F >> 3 = 0x0F.
        char32_t cp = n == 1 ? b : b & (0x7F >> n);
        bool ok = true;
        for (int k = 1; k < n; ++k) {
            unsigned char cb = static_cast<unsigned char>(s[i + k]);
            if ((cb & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cb & 0x3F);
        }
        // The smallest code point each length may encode, indexed by n. It rejects overlong forms:
        // C0 80 decodes to 0, below the 0x80 that two bytes require.
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out += kReplacement;
            // Steps over one byte only, so that a valid character right after a broken lead is
            // still read. The encoded surrogate ED A0 80 therefore becomes three replacements.
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            // Splits the remaining 20 bits into a surrogate pair: U+1F600 leaves 0xF600, which
            // gives D83D and DE00.
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += n;
    }
    return out;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string toUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t u = s[i];
        // A high surrogate joins with the low one after it; either of them alone becomes the
        // replacement character below.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

jstring newJavaString(JNIEnv* env, std::string_view s) {
    std::u16string u = toUtf16(s);
    return env->NewString(reinterpret_cast<const jchar*>(u.data()), static_cast<jsize>(u.size()));
}

std::string fromJavaString(JNIEnv* env, jstring s) {
    if (!s) return {};
    std::u16string u(static_cast<std::size_t>(env->GetStringLength(s)), u'\0');
    // Copies into our own buffer, so there is nothing to release afterwards.
    env->GetStringRegion(s, 0, static_cast<jsize>(u.size()), reinterpret_cast<jchar*>(u.data()));
    return toUtf8(u);
}

// Deletes a local reference when it goes out of scope, on every path out of a call.
class LocalRef {
public:
    LocalRef(JNIEnv* env, jobject o) : env_(env), o_(o) {}
    ~LocalRef() {
        if (o_) env_->DeleteLocalRef(o_);
    }
    // A copy would delete the same reference twice.
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    jobject get() const { return o_; }
    explicit operator bool() const { return o_ != nullptr; }

private:
    JNIEnv* env_;
    jobject o_;
};

// Clears a pending Java exception and says what it was ("" when none was pending).
std::string takeException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return {};
    LocalRef thrown(env, env->ExceptionOccurred());
    // Cleared before the lookups that follow, because most JNI functions must not be called while
    // an exception is pending.
    env->ExceptionClear();
    std::string what = "Java exception";
    LocalRef cls(env, env->GetObjectClass(thrown.get()));
    jmethodID toString = env->GetMethodID(static_cast<jclass>(cls.get()), "toString", "()Ljava/lang/String;");
    if (toString) {
        LocalRef text(env, env->CallObjectMethod(thrown.get(), toString));
        if (!env->ExceptionCheck() && text) what = fromJavaString(env, static_cast<jstring>(text.get()));
    }
    // The lookup or toString itself may have thrown; the generic text then stands and nothing is
    // left pending.
    env->ExceptionClear();
    return what;
}

// Detaches, when its thread ends, a thread that a call attached to the VM.
struct ThreadAttachment {
    // Stays null on threads that the VM already knew, so these are never detached from here.
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local ThreadAttachment attachment;

// The NDK and the desktop JDK declare AttachCurrentThread with different pointer types.
template <class VM>
jint attachCurrentThread(VM* vm, JNIEnv** env) {
    if constexpr (std::is_invocable_v<decltype(&VM::AttachCurrentThread), VM*, JNIEnv**, void*>)
        return vm->AttachCurrentThread(env, nullptr);
    else
        return vm->AttachCurrentThread(reinterpret_cast<void**>(env), nullptr);
}

// Where nativeSendMessage delivers: the inbox of the bridge connected last.
std::mutex targetMutex;
std::shared_ptr<HostInbox> targetInbox;
// Only compared, never dereferenced: it tells a bridge being destroyed whether the inbox is still
// its own or belongs to one connected later.
const JniHostBridge* targetOwner = nullptr;

void JNICALL nativeSendMessage(JNIEnv* env, jclass, jstring object, jstring method, jstring value) {
    // The strings are converted before the lock is taken, which keeps the Java calls outside it.
    HostCallback cb{fromJavaString(env, object), fromJavaString(env, method), fromJavaString(env, value)};
    std::lock_guard lock(targetMutex);
    if (targetInbox) targetInbox->post(std::move(cb));
}

// Two strings give "(Ljava/lang/String;Ljava/lang/String;)V".
std::string signatureFor(std::size_t strings) {
    std::string sig = "(";
    for (std::size_t i = 0; i < strings; ++i) sig += "Ljava/lang/String;";
    return sig + ")V";
}

}  // namespace

JniHostBridge::JniHostBridge(JavaVM* vm, JniHostSettings settings) : vm_(vm), settings_(std::move(settings)) {
    if (JNIEnv* e = env()) {
        // Looked up early and kept: on Android, FindClass on a thread attached from native code
        // does not see the application's own classes.
        playerClass(e);
        if (!settings_.callbackClass.empty()) callbacksBound_ = bindCallbacks(e);
    }
}

JniHostBridge::~JniHostBridge() {
    {
        std::lock_guard lock(targetMutex);
        if (targetOwner == this) {
            targetInbox.reset();
            targetOwner = nullptr;
        }
    }
    if (playerClass_) {
        if (JNIEnv* e = env()) e->DeleteGlobalRef(playerClass_);
    }
}

void JniHostBridge::connect(std::shared_ptr<HostInbox> inbox) {
    // The base takes a copy of the pointer first, because the move below empties this one.
    HostBridge::connect(inbox);
    std::lock_guard lock(targetMutex);
    targetInbox = std::move(inbox);
    targetOwner = this;
}

JNIEnv* JniHostBridge::env() {
    if (!vm_) return nullptr;
    JNIEnv* e = nullptr;
    jint r = vm_->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6);
    if (r == JNI_OK) return e;
    if (r != JNI_EDETACHED || attachCurrentThread(vm_, &e) != JNI_OK) return nullptr;
    // Reached only when this call did the attaching, so the thread is detached when it ends.
    attachment.vm = vm_;
    return e;
}

jclass JniHostBridge::playerClass(JNIEnv* e) {
    if (playerClass_) return playerClass_;
    LocalRef cls(e, e->FindClass(settings_.playerClass.c_str()));
    takeException(e);
    // A local reference is valid only in its own thread and native call; the global one can be
    // kept. If the class is not found the member stays null, and the next call tries again.
    if (cls) playerClass_ = static_cast<jclass>(e->NewGlobalRef(cls.get()));
    return playerClass_;
}

bool JniHostBridge::bindCallbacks(JNIEnv* e) {
    LocalRef cls(e, e->FindClass(settings_.callbackClass.c_str()));
    if (!cls) {
        takeException(e);
        return false;
    }
    static const JNINativeMethod method{const_cast<char*>("nativeSendMessage"),
                                        const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
                                        reinterpret_cast<void*>(&nativeSendMessage)};
    bool ok = e->RegisterNatives(static_cast<jclass>(cls.get()), &method, 1) == JNI_OK;
    takeException(e);
    return ok;
}

bool JniHostBridge::call(const HostCall& c) {
    if (c.args.size() > 3) return fail(c.method + ": the host takes at most 3 arguments");
    JNIEnv* e = env();
    if (!e) return fail(c.method + ": no Java VM for this thread");
    jclass player = playerClass(e);
    if (!player) return fail(c.method + ": no player class " + settings_.playerClass);

    jfieldID field = e->GetStaticFieldID(player, settings_.activityField.c_str(), settings_.activityType.c_str());
    if (!field) return fail(c.method + ": " + takeException(e));
    // Read anew for every call, so a replaced activity is picked up.
    LocalRef activity(e, e->GetStaticObjectField(player, field));
    if (std::string ex = takeException(e); !ex.empty()) return fail(c.method + ": " + ex);
    if (!activity) return fail(c.method + ": no current activity");

    // The object's own class is searched, so methods of a derived activity are found as well.
    LocalRef activityClass(e, e->GetObjectClass(activity.get()));
    const std::string sig = signatureFor(c.args.size());
    jmethodID method = e->GetMethodID(static_cast<jclass>(activityClass.get()), c.method.c_str(), sig.c_str());
    if (!method) return fail(c.method + sig + ": " + takeException(e));

    LocalRef a0(e, c.args.size() > 0 ? newJavaString(e, c.args[0]) : nullptr);
    LocalRef a1(e, c.args.size() > 1 ? newJavaString(e, c.args[1]) : nullptr);
    LocalRef a2(e, c.args.size() > 2 ? newJavaString(e, c.args[2]) : nullptr);
    // Creating a string can run out of memory, and that exception must be cleared before the
    // method is called.
    if (std::string ex = takeException(e); !ex.empty()) return fail(c.method + ": " + ex);
    jvalue args[3];
    args[0].l = a0.get();
    args[1].l = a1.get();
    args[2].l = a2.get();
    // The method returns nothing, so success means only that it threw no exception.
    e->CallVoidMethodA(activity.get(), method, args);
    if (std::string ex = takeException(e); !ex.empty()) return fail(c.method + ": " + ex);
    return true;
}

}  // namespace mt
