/*
 * Runs maintenance tasks through the service manager and turns its binary answers into UTF-8 text.
 * Each function opens a session for the one call, and the session detaches when it goes out of
 * scope. A task is started with a parameter block, then its output is read to the end, which is
 * also how the caller waits for it to finish. The list of attached databases needs no task: one
 * query answers it.
 */
#include "db/fb/FbServices.h"

#include <stdexcept>

#include "db/fb/FbApi.h"
#include "db/fb/FbError.h"

using fbapi::Guard;
using fbapi::Status;

namespace {

// Reads a little-endian number: the bytes 2C 01 give 1, then 1 * 256 + 44 = 300. Four bytes are
// the most that fit the result.
unsigned ReadUnsigned(const unsigned char* p, int bytes) {
    unsigned v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Owns one attachment to the service manager. Start must come before ReadLines, which has output
// to fetch only once a task is running.
class TServiceSession {
  public:
    TServiceSession(const std::string& host, const std::string& user, const std::string& password) {
        fbapi::Xpb spb(Firebird::IXpbBuilder::SPB_ATTACH);
        if (!user.empty()) spb.Str(isc_spb_user_name, user);
        if (!password.empty()) spb.Str(isc_spb_password, password);
        // As for databases: a local request must not be handed on to a server.
        if (host.empty()) spb.Str(isc_spb_config, "Providers=Engine12");
        std::string name = fbapi::ServiceName(host);
        Firebird::IProvider* provider = fbapi::Master()->getDispatcher();
        try {
            Status st;
            svc_ = provider->attachServiceManager(&st, name.c_str(), spb.Length(), spb.Buffer());
        } catch (const Firebird::FbException& e) {
            // Raise throws, so the provider is let go first; the destructor does not run for a
            // session whose constructor failed.
            provider->release();
            fbapi::Raise(e.getStatus());
        }
        provider->release();
    }
    // A successful detach also releases the handle; release is left for a failed one. The error
    // stops here, since an exception leaving a destructor ends the process.
    ~TServiceSession() {
        try {
            Status st;
            svc_->detach(&st);
        } catch (const Firebird::FbException&) {
            svc_->release();
        }
    }
    TServiceSession(const TServiceSession&) = delete;
    TServiceSession& operator=(const TServiceSession&) = delete;

    // Returns once the task is launched, not when it is done.
    void Start(fbapi::Xpb& spb) {
        Status st;
        Guard([&] { svc_->start(&st, spb.Length(), spb.Buffer()); });
    }

    // The service's output, one line per request, until the empty line that ends it.
    // Throws Firebird::FbException when the service reports a failure.
    void ReadLines(std::vector<std::string>& lines) {
        const unsigned char items[] = {isc_info_svc_line};
        std::vector<unsigned char> buf(32000);
        for (;;) {
            Status st;
            svc_->query(&st, 0, nullptr, sizeof items, items, static_cast<unsigned>(buf.size()), buf.data());
            const unsigned char* p = buf.data();
            const unsigned char* end = p + buf.size();
            // more means this answer gave a reason to ask again; finished means the ending empty
            // line was seen.
            bool finished = false, more = false;
            while (p < end && *p != isc_info_end) {
                unsigned char item = *p++;
                if (item == isc_info_svc_line) {
                    unsigned len = ReadUnsigned(p, 2);
                    p += 2;
                    // Zero length marks the end of the output, not a blank line in it.
                    if (len == 0) {
                        finished = true;
                    } else {
                        std::string line(reinterpret_cast<const char*>(p), len);
                        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
                        lines.push_back(fbapi::MessageToUtf8(line));
                        more = true;
                    }
                    p += len;
                } else if (item == isc_info_svc_timeout || item == isc_info_data_not_ready) {
                    more = true;
                } else if (item == isc_info_truncated && !more) {
                    throw std::runtime_error("service output line longer than the answer buffer");
                } else {
                    break;
                }
            }
            // An answer with neither a line nor a not-ready mark also ends the reading, so the
            // loop cannot spin on it.
            if (finished || !more) return;
        }
    }

    Firebird::IService* Handle() { return svc_; }

  private:
    Firebird::IService* svc_ = nullptr;
};

// Start reports its own failures; the second Guard turns those met while reading into EFbError,
// which ValidateDatabase relies on.
void RunWithOutput(TServiceSession& session, fbapi::Xpb& spb, std::vector<std::string>& lines) {
    session.Start(spb);
    Guard([&] { session.ReadLines(lines); });
}

bool IsBlank(const std::string& s) {
    return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

std::vector<std::string> ValidateDatabase(const std::string& host, const std::string& path,
                                          const std::string& user, const std::string& password) {
    TServiceSession session(host, user, password);
    fbapi::Xpb spb(Firebird::IXpbBuilder::SPB_START);
    spb.Tag(isc_action_svc_repair);
    spb.Str(isc_spb_dbname, path);
    spb.Int(isc_spb_options, isc_spb_rpr_validate_db | isc_spb_rpr_full | isc_spb_rpr_ignore_checksum);
    std::vector<std::string> lines;
    try {
        RunWithOutput(session, spb, lines);
    } catch (const EFbError& err) {
        if (err.EngineCode() != fbcode::kValidationFailed) throw;
        // The summary the engine gives instead of its output ("Summary of validation errors ...").
        std::string msg = err.EngineMessage();
        // Splits at line feeds and drops blank pieces: "a", an empty line and "b" add just "a" and
        // "b". The last piece has no line feed and ends the loop.
        for (std::size_t start = 0; start <= msg.size();) {
            std::size_t nl = msg.find('\n', start);
            std::string line = msg.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            if (!IsBlank(line)) lines.push_back(line);
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        // An empty result means a sound file, so damage without any text must still return one
        // line.
        if (lines.empty()) lines.push_back(msg.empty() ? "validation failed" : msg);
    }
    std::erase_if(lines, IsBlank);
    return lines;
}

// Both paths are opened by the service, so with a host they name files on that machine.
void Backup(const std::string& host, const std::string& dbPath, const std::string& backupFile,
            const std::string& user, const std::string& password) {
    TServiceSession session(host, user, password);
    fbapi::Xpb spb(Firebird::IXpbBuilder::SPB_START);
    spb.Tag(isc_action_svc_backup);
    spb.Str(isc_spb_dbname, dbPath);
    spb.Str(isc_spb_bkp_file, backupFile);
    spb.Tag(isc_spb_verbose);  // output to wait on: the service has ended when it stops
    std::vector<std::string> lines;
    // The lines are thrown away; reading them only holds the caller until the backup has ended or
    // failed.
    RunWithOutput(session, spb, lines);
}

void Restore(const std::string& host, const std::string& backupFile, const std::string& dbPath,
             const std::string& user, const std::string& password, bool replace) {
    TServiceSession session(host, user, password);
    fbapi::Xpb spb(Firebird::IXpbBuilder::SPB_START);
    spb.Tag(isc_action_svc_restore);
    spb.Str(isc_spb_bkp_file, backupFile);
    spb.Str(isc_spb_dbname, dbPath);
    spb.Int(isc_spb_options, replace ? isc_spb_res_replace : isc_spb_res_create);
    spb.Tag(isc_spb_verbose);
    std::vector<std::string> lines;
    RunWithOutput(session, spb, lines);
}

std::vector<std::string> AttachedDatabases(const std::string& host, const std::string& user,
                                           const std::string& password) {
    TServiceSession session(host, user, password);
    const unsigned char items[] = {isc_info_svc_svr_db_info};
    std::vector<unsigned char> buf(32000);
    Status st;
    Guard([&] {
        session.Handle()->query(&st, 0, nullptr, sizeof items, items, static_cast<unsigned>(buf.size()),
                                buf.data());
    });
    std::vector<std::string> out;
    const unsigned char* p = buf.data();
    const unsigned char* end = p + buf.size();
    if (p >= end || *p++ != isc_info_svc_svr_db_info) return out;
    while (p < end && *p != isc_info_flag_end && *p != isc_info_end) {
        unsigned char tag = *p++;
        if (tag == isc_spb_num_att || tag == isc_spb_num_db) {
            p += 4;
        } else if (tag == isc_spb_dbname) {
            unsigned len = ReadUnsigned(p, 2);
            p += 2;
            // A name reaching past the buffer was cut off, so the list ends with the names before
            // it.
            if (p + len > end) break;
            out.push_back(fbapi::MessageToUtf8(std::string(reinterpret_cast<const char*>(p), len)));
            p += len;
        } else {
            // An unknown tag has an unknown length, so nothing after it can be located.
            break;
        }
    }
    return out;
}
