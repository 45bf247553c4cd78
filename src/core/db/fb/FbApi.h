#pragma once
// Internal glue to the Firebird client's object interface; not for use outside db/fb.
#include <firebird/Interface.h>

#include <string>
#include <string_view>

#include "db/fb/FbError.h"
#include "db/fb/FbHandles.h"

namespace fbapi {

// The client's master interface. The first call prepares the embedded engine's lock folder.
Firebird::IMaster* Master();
Firebird::IUtil* Util();
// See FbShutdownEngine.
void ShutdownEngine();

// A status wrapper that throws Firebird::FbException; disposed with the scope.
class Status : public Firebird::ThrowStatusWrapper {
  public:
    Status() : Firebird::ThrowStatusWrapper(Master()->getStatus()) {}
    ~Status() { dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
};

// Turns a failed status into EFbError.
EFbError MakeError(Firebird::IStatus* status, const std::string& sql = {});
[[noreturn]] void Raise(Firebird::IStatus* status, const std::string& sql = {});

// Runs f, turning engine exceptions into EFbError.
template <class F>
auto Guard(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const Firebird::FbException& e) {
        Raise(e.getStatus());
    }
}

// Engine text (messages, file names) is mostly ASCII; object names or values quoted in a
// message come in the connection's character set.
std::string MessageToUtf8(std::string_view bytes);

// "host:path" for a server, the plain path for the embedded engine.
std::string DatabaseName(const std::string& host, const std::string& path);
std::string ServiceName(const std::string& host);

// Builds a parameter block and frees it with the scope.
class Xpb {
  public:
    explicit Xpb(unsigned kind);
    ~Xpb();
    Xpb(const Xpb&) = delete;
    Xpb& operator=(const Xpb&) = delete;
    Xpb& Tag(unsigned char tag);
    Xpb& Int(unsigned char tag, int value);
    Xpb& Str(unsigned char tag, const std::string& value);
    unsigned Length();
    const unsigned char* Buffer();

  private:
    Firebird::IXpbBuilder* builder_;
};

}  // namespace fbapi
