// The secure flag: HTTPS and WSS with the peer's certificate checked, against the test server
// serving a self-signed certificate for 127.0.0.1 that the test makes and trusts (through
// SSL_CERT_FILE, which OpenSSL reads for its default trust store).
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tests/online/NakamaTestKit.h"

using namespace online_test;
using namespace Nakama;

namespace {

// Creates a self-signed certificate and key in a temporary directory, starts the test server with
// them, and checks which clients get through. The certificate is made once, before the first test,
// because every fixture passes its path to the server it starts. Each test then picks the file
// OpenSSL is to trust and makes its client after that. One test logs in and opens the socket over
// TLS; the other varies trust, host name and the secure flag and expects a refusal each time.
bool addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is given as both issuer and subject, because it signs itself.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    bool ok = ext && X509_add_ext(cert, ext, -1) == 1;
    // X509_add_ext stores a copy, so this one is freed whether or not it was added; freeing null
    // does nothing.
    X509_EXTENSION_free(ext);
    return ok;
}

bool writePem(const std::string& path, const std::function<int(FILE*)>& write) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    bool ok = write(f) == 1;
    // The file is closed even if writing failed. The result of fclose counts as well, since
    // buffered data may reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

// A self-signed certificate for the address 127.0.0.1 only, and its key.
bool makeCertificate(const std::string& certPath, const std::string& keyPath) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    bool ok = key && cert;
    if (ok) {
        // The field counts from zero, so 2 means X.509 version 3, the one that allows extensions.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from a minute ago, so a small clock difference cannot make it "not yet valid", and
        // for an hour from now.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("tavomi test"), -1,
                                   -1, 0);
        X509_set_issuer_name(cert, name);
        // Signing comes after the extensions because the signature covers them, and the files are
        // written only if everything before succeeded. CA:TRUE lets the certificate serve as its
        // own trusted root.
        ok = addExtension(cert, NID_basic_constraints, "critical,CA:TRUE") &&
             addExtension(cert, NID_subject_alt_name, "IP:127.0.0.1") && X509_sign(cert, key, EVP_sha256()) > 0 &&
             writePem(certPath, [&](FILE* f) { return PEM_write_X509(f, cert); }) &&
             writePem(keyPath, [&](FILE* f) { return PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr); });
    }
    // Reached after a failure too; both calls accept null.
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

class TlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test runs going on at the same time out of each other's files.
        dir = ::testing::TempDir() + "nakama-tls-" + std::to_string(::getpid());
        ::mkdir(dir.c_str(), 0700);
        ASSERT_TRUE(makeCertificate(dir + "/cert.pem", dir + "/key.pem"));
        // A trust file without any certificate, for the case in which the server's own must be
        // rejected.
        writePem(dir + "/empty.pem", [](FILE*) { return 1; });
    }
    // The environment belongs to the whole process, so the setting must not leak into later tests.
    void TearDown() override { unsetenv("SSL_CERT_FILE"); }

    void trust(const std::string& file) { setenv("SSL_CERT_FILE", (dir + "/" + file).c_str(), 1); }

    static std::string dir;
    // Built for each test, after SetUpTestSuite has filled dir; with dir still empty the paths
    // would point to the wrong place.
    TestServer server{{"--server-key", kTestKey, "--tls-cert", dir + "/cert.pem", "--tls-key", dir + "/key.pem"}};
};
std::string TlsTest::dir;

TEST_F(TlsTest, TheSecureFlagLogsInAndOpensTheSocketOverTls) {
    ASSERT_TRUE(server.started());
    trust("cert.pem");
    NClientPtr client = makeClient(server.port(), 3000, kTestKey, "127.0.0.1", true);
    NSessionPtr session = login(*client, "device-tls-0001", "tess");
    ASSERT_TRUE(session);
    Recorder events;
    NRtClientPtr rt = client->createRtClient();
    rt->setListener(&events);
    rt->connect(session, true);
    std::optional<NMatchmakerTicket> ticket;
    // Sent without waiting for the connection, so the client has to hold the request until the
    // socket is open.
    rt->addMatchmaker(2, 2, std::string("*"), {}, {}, [&](const NMatchmakerTicket& t) { ticket = t; }, nullptr);
    // Stops on an error as well, so a failed handshake is reported by the checks below without
    // waiting for the time to run out.
    ASSERT_TRUE(tickUntil([&] { rt->tick(); }, [&] { return ticket || !events.errors.empty(); }));
    EXPECT_EQ(events.connects, 1);
    EXPECT_TRUE(ticket.has_value());
}

TEST_F(TlsTest, AnUntrustedOrMismatchedCertificateOrAPlainClientIsRefused) {
    ASSERT_TRUE(server.started());
    struct Case {
        const char* what;
        const char* trusted;
        const char* host;
        bool ssl;
    };
    const Case cases[] = {
        {"certificate not trusted", "empty.pem", "127.0.0.1", true},
        {"name does not match", "cert.pem", "localhost", true},
        {"plain client, TLS server", "cert.pem", "127.0.0.1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trust(c.trusted);
        NClientPtr client = makeClient(server.port(), 1000, kTestKey, c.host, c.ssl);
        Outcome outcome;
        client->authenticateDevice("device-tls-0002", std::string("tom"), true, {},
                                   [&](NSessionPtr) { ++outcome.successes; },
                                   [&](const NError& e) { ++outcome.errors, outcome.error = e; });
        ASSERT_TRUE(tickUntil([&] { client->tick(); }, [&] { return outcome.done(); }));
        EXPECT_EQ(outcome.successes, 0);
        // All three fail before any HTTP answer is read, so they share the code of a server that
        // cannot be reached.
        EXPECT_EQ(outcome.error.code, ErrorCode::Unavailable) << outcome.error.message;
    }
}

}  // namespace
