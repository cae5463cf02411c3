// JniHelper: calls static methods of the app's Java classes.
//
// The Java VM is handed over once, when the native library is loaded (JNI_OnLoad). Without a
// VM (the desktop build) every method lookup fails, so every call is skipped: callers treat a
// missing method as "nothing to do", never as an error.
//
// Every attempted call is recorded as {method, signature, arguments}, VM or not, so tools and
// tests can see what was asked of the Java side. Records are taken with takeCallRecords(); at
// most kMaxCallRecords are kept, the oldest going first, so nothing grows without a reader.
// Secrets registered with addMaskedText() are masked before a record is kept.
//
// Calls are fire-and-forget: a Java exception thrown by the callee is cleared and dropped.
#pragma once

#include <jni.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// One argument of a static call, as the native side passes it: a Java boolean, int or String.
struct JniArg {
    enum class Kind { Boolean, Int, String };

    JniArg(bool value) : kind(Kind::Boolean), number(value ? 1 : 0) {}
    JniArg(int value) : kind(Kind::Int), number(value) {}
    // Text is UTF-8; a null pointer passes the empty string.
    JniArg(const char* value) : kind(Kind::String), text(value ? value : "") {}
    JniArg(std::string value) : kind(Kind::String), text(std::move(value)) {}

    Kind kind;
    int number = 0;    // Boolean (0 or 1) and Int
    std::string text;  // String
};

struct JniCallRecord {
    std::string method;
    std::string signature;
    std::vector<JniArg> args;

    // {"method":"onAdmobVisibled","sig":"(Z)V","args":[true]}; text is escaped, and bytes that
    // are not valid UTF-8 become U+FFFD, so the line is always valid JSON.
    std::string toJson() const;
};

// A looked-up static method. classID is a local reference the caller deletes.
struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;
};

class JniHelper {
public:
    static constexpr size_t kMaxCallRecords = 4096;

    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    // The calling thread's environment, attaching the thread to the VM when it is not yet
    // (it is detached again when the thread ends). Null without a VM.
    static JNIEnv* getEnv();

    // Finds a static method by class (slash form), name and JNI signature. False without a VM
    // or when the class or method does not exist; the Java lookup error is cleared.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* className,
                                    const char* methodName, const char* signature);

    // Records the call, then calls the method when it exists and the arguments match its
    // signature (only Z, I and Ljava/lang/String; parameters are supported). True when called.
    static bool callStaticVoidMethod(const char* className, const char* methodName,
                                     const char* signature, const std::vector<JniArg>& args = {});
    // As above for a method returning int: its result, or nothing when the call was skipped.
    static std::optional<int> callStaticIntMethod(const char* className, const char* methodName,
                                                  const char* signature,
                                                  const std::vector<JniArg>& args = {});

    // The calls recorded since the last take, oldest first.
    static std::vector<JniCallRecord> takeCallRecords();
    // From now on every occurrence of `secret` (in any letter case) in a recorded text argument
    // is kept as "****". The Java side still receives the real text.
    static void addMaskedText(const std::string& secret);

    // A new Java string from UTF-8 text (invalid bytes become U+FFFD). Null without memory.
    static jstring newStringUTF8(JNIEnv* env, const std::string& text);
};
