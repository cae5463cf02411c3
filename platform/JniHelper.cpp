/*
 * Calls static Java methods through JNI and keeps a bounded log of the attempts. A call is first
 * logged with its secrets masked, then checked against its signature, looked up on the current
 * thread's environment, given converted arguments and run; a Java exception is cleared and becomes
 * a plain failure. The VM must be set beforehand, otherwise calls are logged but fail. One lock
 * guards both the log and the list of masked texts, while the VM pointer is atomic.
 */
#include "platform/JniHelper.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <deque>
#include <iterator>
#include <mutex>
#include <string_view>

#include "engine/base/JsonText.h"
#include "engine/base/Utf8.h"

namespace {

std::atomic<JavaVM*> g_javaVM{nullptr};

std::mutex g_recordsLock;
std::deque<JniCallRecord> g_records;
// A function-local static is built on first use, so code running before this file's own globals
// are set up still finds a ready vector. Hold g_recordsLock while using it.
std::vector<std::string>& maskedTexts() {  // filled during static start-up of other files
    static std::vector<std::string> texts;
    return texts;
}

// Detaches a thread that getEnv() attached, when that thread ends.
struct ThreadDetacher {
    // Stays null on a thread that was already attached when getEnv() met it, so such a thread is
    // left for its owner to detach.
    JavaVM* vm = nullptr;
    ~ThreadDetacher() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local ThreadDetacher t_detacher;

// The parameter kinds and the return type of a JNI signature; false when a parameter is of a
// type this helper does not pass.
bool parseSignature(std::string_view signature, std::vector<JniArg::Kind>& params, char& returns) {
    constexpr std::string_view kString = "Ljava/lang/String;";
    if (signature.empty() || signature[0] != '(') return false;
    size_t i = 1;
    while (i < signature.size() && signature[i] != ')') {
        if (signature[i] == 'Z') {
            params.push_back(JniArg::Kind::Boolean);
            ++i;
        } else if (signature[i] == 'I') {
            params.push_back(JniArg::Kind::Int);
            ++i;
        } else if (signature.substr(i, kString.size()) == kString) {
            params.push_back(JniArg::Kind::String);
            i += kString.size();
        } else {
            return false;
        }
    }
    // Also refuses a signature without ')', where i has reached the end, and return types longer
    // than one character, such as objects.
    if (i + 2 != signature.size()) return false;  // ')' and one return type
    returns = signature[i + 1];
    return true;
}

// JNI reads the jvalue array as the signature dictates and checks neither count nor types. A
// mismatch must be caught here, before the call reads past the array or takes a number for a
// reference.
bool argumentsMatch(const char* signature, char returnType, const std::vector<JniArg>& args) {
    std::vector<JniArg::Kind> params;
    char returns = 0;
    if (!parseSignature(signature, params, returns) || returns != returnType) return false;
    if (params.size() != args.size()) return false;
    for (size_t k = 0; k < args.size(); ++k) {
        if (params[k] != args[k].kind) return false;
    }
    return true;
}

// The secret must not be empty, since an empty one would match at every position and never finish;
// addMaskedText() sees to that. With the secret "abc", "x=AbC;" matches at 2 and becomes
// "x=****;", and the search goes on at 6. Stepping over the mask keeps a secret made of asterisks
// from matching it again.
void mask(std::string& text, const std::string& secret) {
    const auto sameLetter = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    };
    constexpr std::string_view kMask = "****";
    for (size_t from = 0;;) {
        const auto at = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                                    secret.begin(), secret.end(), sameLetter);
        if (at == text.end()) return;
        from = static_cast<size_t>(at - text.begin());
        text.replace(from, secret.size(), kMask);
        from += kMask.size();
    }
}

void recordCall(const char* methodName, const char* signature, const std::vector<JniArg>& args) {
    std::lock_guard<std::mutex> guard(g_recordsLock);
    if (g_records.size() == JniHelper::kMaxCallRecords) g_records.pop_front();
    // The record holds its own copy of the arguments, so masking changes the log and not the text
    // passed to Java.
    JniCallRecord record{methodName, signature, args};
    for (JniArg& arg : record.args) {
        for (const std::string& secret : maskedTexts()) mask(arg.text, secret);
    }
    g_records.push_back(std::move(record));
}

// The void and int calls: record, check, look up, convert and call. False when skipped or when
// the callee threw (the exception is cleared).
bool callStatic(const char* className, const char* methodName, const char* signature,
                const std::vector<JniArg>& args, char returnType, jint* result) {
    if (!className || !methodName || !signature) return false;
    // Logging comes before the checks, so refused and failed calls appear in the log as well.
    recordCall(methodName, signature, args);
    if (!argumentsMatch(signature, returnType, args)) return false;
    JniMethodInfo info;
    if (!JniHelper::getStaticMethodInfo(info, className, methodName, signature)) return false;

    JNIEnv* env = info.env;
    std::vector<jvalue> values(args.size());
    std::vector<jstring> strings;
    bool converted = true;
    for (size_t k = 0; k < args.size(); ++k) {
        switch (args[k].kind) {
            case JniArg::Kind::Boolean: values[k].z = args[k].number ? JNI_TRUE : JNI_FALSE; break;
            case JniArg::Kind::Int: values[k].i = args[k].number; break;
            case JniArg::Kind::String:
                values[k].l = JniHelper::newStringUTF8(env, args[k].text);
                if (!values[k].l) converted = false;
                strings.push_back(static_cast<jstring>(values[k].l));
                break;
        }
    }
    // When a string could not be created the Java method is not called, but the clean-up below
    // still has to run.
    if (converted) {
        if (returnType == 'I') {
            *result = env->CallStaticIntMethodA(info.classID, info.methodID, values.data());
        } else {
            env->CallStaticVoidMethodA(info.classID, info.methodID, values.data());
        }
    }
    const bool threw = env->ExceptionCheck();
    // Most JNI functions may not be called while an exception is pending, so it must not outlive
    // this call. This also clears one left by a failed string creation.
    if (threw) env->ExceptionClear();
    // A native thread does not return to Java, where local references would be freed, so they
    // would pile up until it detaches.
    for (jstring s : strings) {
        if (s) env->DeleteLocalRef(s);
    }
    env->DeleteLocalRef(info.classID);
    return converted && !threw;
}

}  // namespace

// A call to show with true and 7 gives {"method":"show","sig":"(ZI)V","args":[true,7]}.
std::string JniCallRecord::toJson() const {
    std::string out = "{\"method\":";
    engine::json::appendString(out, method);
    out += ",\"sig\":";
    engine::json::appendString(out, signature);
    out += ",\"args\":[";
    for (size_t k = 0; k < args.size(); ++k) {
        if (k > 0) out += ',';
        switch (args[k].kind) {
            case JniArg::Kind::Boolean: out += args[k].number ? "true" : "false"; break;
            case JniArg::Kind::Int: out += std::to_string(args[k].number); break;
            case JniArg::Kind::String: engine::json::appendString(out, args[k].text); break;
        }
    }
    out += "]}";
    return out;
}

void JniHelper::setJavaVM(JavaVM* vm) { g_javaVM.store(vm); }

JavaVM* JniHelper::getJavaVM() { return g_javaVM.load(); }

// The result belongs to the calling thread and must not be handed to another. A thread attached
// here stays attached until it ends, so later calls on it take the JNI_OK path.
JNIEnv* JniHelper::getEnv() {
    JavaVM* vm = g_javaVM.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    const jint state = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (state == JNI_OK) return env;
    if (state != JNI_EDETACHED) return nullptr;
#ifdef __ANDROID__
    // Android's jni.h declares this parameter as JNIEnv**, the desktop JDK's as void**.
    const jint attached = vm->AttachCurrentThread(&env, nullptr);
#else
    const jint attached = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
#endif
    if (attached != JNI_OK) return nullptr;
    t_detacher.vm = vm;
    return env;
}

// On success the caller owns the local reference in info.classID and must delete it. On failure
// info is left unchanged and no exception stays pending.
bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* className,
                                    const char* methodName, const char* signature) {
    if (!className || !methodName || !signature) return false;
    JNIEnv* env = getEnv();
    if (!env) return false;
    jclass classID = env->FindClass(className);
    if (!classID) {
        env->ExceptionClear();
        return false;
    }
    jmethodID methodID = env->GetStaticMethodID(classID, methodName, signature);
    if (!methodID) {
        env->ExceptionClear();
        env->DeleteLocalRef(classID);
        return false;
    }
    info = {env, classID, methodID};
    return true;
}

bool JniHelper::callStaticVoidMethod(const char* className, const char* methodName,
                                     const char* signature, const std::vector<JniArg>& args) {
    return callStatic(className, methodName, signature, args, 'V', nullptr);
}

std::optional<int> JniHelper::callStaticIntMethod(const char* className, const char* methodName,
                                                  const char* signature,
                                                  const std::vector<JniArg>& args) {
    jint result = 0;
    // An empty result means the call was skipped or threw, which keeps it apart from a Java method
    // that returned 0.
    if (!callStatic(className, methodName, signature, args, 'I', &result)) return std::nullopt;
    return result;
}

std::vector<JniCallRecord> JniHelper::takeCallRecords() {
    std::lock_guard<std::mutex> guard(g_recordsLock);
    std::vector<JniCallRecord> taken(std::make_move_iterator(g_records.begin()),
                                     std::make_move_iterator(g_records.end()));
    // Taking and clearing under one lock means that no record is lost or handed out twice. The
    // oldest comes first.
    g_records.clear();
    return taken;
}

void JniHelper::addMaskedText(const std::string& secret) {
    if (secret.empty()) return;
    std::lock_guard<std::mutex> guard(g_recordsLock);
    // Masking happens when a call is recorded, so records already in the log keep their text.
    maskedTexts().push_back(secret);
}

jstring JniHelper::newStringUTF8(JNIEnv* env, const std::string& text) {
    // NewStringUTF expects modified UTF-8 and chokes on four-byte sequences and bad bytes.
    std::u16string units;
    units.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = engine::utf8::next(text, i);
        if (cp >= 0x10000) {
            // Code points above the 16-bit range become a surrogate pair. For 0x1F600 the rest is
            // 0xF600, whose upper bits 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00.
            units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(cp);
        }
    }
    // The caller owns the new local reference. Null means that the string could not be created,
    // which callStatic() takes as a failed conversion.
    return env->NewString(reinterpret_cast<const jchar*>(units.data()),
                          static_cast<jsize>(units.size()));
}
