/*
 * Starts the test server with TLS and checks it from outside. One test builds a throwaway chain,
 * gives the server the leaf with its key, and has an HTTPS client verify it against the root. The
 * other passes certificate paths under /nonexistent and expects a failing exit that mentions TLS.
 */
#include "Helpers.h"

#include <cstdlib>
#include <filesystem>

namespace {

//! A leaf for 127.0.0.1 signed by a fresh "Orvanta Local Root CA", made with the openssl tool.
struct Chain {
    std::filesystem::path dir;
    Chain() {
        // mkdtemp overwrites the X's in place, so this must be a writable array, not a pointer to
        // a literal.
        char name[] = "/tmp/ots-tls-XXXXXX";
        dir = mkdtemp(name);
        std::string d = dir.string();
        // The && links stop at the first failing step. The leaf goes first in chain.pem because a
        // TLS server presents its own certificate before the issuers, and it must match leaf.key.
        std::string script =
            "cd " + d +
            " && "
            "openssl req -x509 -newkey rsa:2048 -nodes -keyout root.key -out root.pem -days 2 "
            "-subj '/CN=Orvanta Local Root CA' -addext basicConstraints=critical,CA:TRUE "
            "-addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null && "
            "openssl req -newkey rsa:2048 -nodes -keyout leaf.key -out leaf.csr "
            "-subj '/CN=127.0.0.1' 2>/dev/null && "
            "printf 'subjectAltName=IP:127.0.0.1\\nbasicConstraints=CA:FALSE\\n' > ext.cnf && "
            "openssl x509 -req -in leaf.csr -CA root.pem -CAkey root.key -CAcreateserial "
            "-out leaf.pem -days 2 -extfile ext.cnf 2>/dev/null && cat leaf.pem root.pem > "
            "chain.pem";
        if (std::system(script.c_str()) != 0)
            throw std::runtime_error("openssl failed");
    }
    ~Chain() { std::filesystem::remove_all(dir); }
    std::string file(const char* name) const { return (dir / name).string(); }
};

} // namespace

TEST(Tls, ServesHttpsWithTheChainAndSecureCookies) {
    Chain chain;
    // Declared after chain, so the server is destroyed before its certificate files are removed.
    TestServer server(fixturePath("deployment.json"),
                      {"--tls", chain.file("chain.pem"), chain.file("leaf.key")});
    EXPECT_EQ(server.firstLine(),
              "listening on https://127.0.0.1:" + std::to_string(server.port()));

    httplib::SSLClient client("127.0.0.1", server.port());
    // Verification stays on: the fresh root is in no system store, and the leaf's IP
    // subjectAltName has to match 127.0.0.1.
    client.set_ca_cert_path(chain.file("root.pem").c_str());
    client.enable_server_certificate_verification(true);
    auto login = client.Post("/dashboard/api/auth/login/",
                             R"({"username":"@alice:orvanta.local","password":"alice-secret"})",
                             "application/json");
    ASSERT_TRUE(login) << httplib::to_string(login.error());
    EXPECT_EQ(login->status, 200);
    std::string cookie = login->get_header_value("Set-Cookie");
    EXPECT_NE(cookie.find("; Secure"), std::string::npos) << cookie;

    auto versions = client.Get("/_matrix/client/versions");
    ASSERT_TRUE(versions);
    EXPECT_EQ(versions->status, 200);
}

TEST(Tls, UnusableCertificateFilesStopTheStart) {
    auto [code, err] = runToExit({"--fixture", fixturePath("deployment.json"), "--tls",
                                  "/nonexistent/chain.pem", "/nonexistent/key.pem"});
    EXPECT_NE(code, 0);
    EXPECT_NE(err.find("TLS"), std::string::npos) << err;
}
