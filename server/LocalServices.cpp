/*
 * Runs a services server inside this process on loopback, and probes whether one already listens
 * on a port. A probe is one short HTTP request under a deadline: Answers accepts a bare 204, while
 * Proves also demands an answer computed from a shared key. The start methods use these probes to
 * choose between leaving a port alone and starting a server there or on a free port. A started
 * server is held in server_, which Running, Port and BaseUrl read and Stop releases.
 */
#include "server/LocalServices.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <cerrno>
#include <cstring>

#include <openssl/crypto.h>

#include <cstdio>

#include <nlohmann/json.hpp>

#include "server/ServerLog.h"
#include "server/Services.h"
#include "server/ServicesServer.h"

namespace services {
namespace {

// A blocking socket step bounded by the remaining time.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    // The cast drops fractions, so less than a millisecond left counts as expired. The check below
    // also keeps a negative timeout from poll, which would wait without end.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, events, 0};
    return poll(&p, 1, static_cast<int>(left.count())) == 1 && (p.revents & events);
}

// Sends a request to the port on loopback and reads the reply until it holds `enough` bytes,
// the server closes or the time is up; what came (empty when nothing did).
std::string AskLoopback(int port, const std::string& request, size_t enough, int timeoutMilliseconds) {
    // One deadline covers connecting and all reads, so a server that trickles bytes cannot stretch
    // the call.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    // The socket is non-blocking, so a connect still under way reports EINPROGRESS, which is no
    // failure yet.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 || errno == EINPROGRESS) {
        int error = 0;
        socklen_t length = sizeof error;
        // A socket also turns writable when its connect failed; SO_ERROR tells the two apart.
        // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE that would end the
        // process.
        if (WaitFor(fd, POLLOUT, deadline) && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0 &&
            send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            char chunk[1024];
            // The last chunk may overshoot, so the reply can hold up to enough + 1023 bytes.
            while (reply.size() < enough && WaitFor(fd, POLLIN, deadline)) {
                const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
                if (n <= 0) break;
                reply.append(chunk, static_cast<size_t>(n));
            }
        }
    }
    close(fd);
    return reply;
}

}  // namespace

LocalServices::LocalServices() = default;
LocalServices::~LocalServices() { Stop(); }

bool LocalServices::Answers(int port, int timeoutMilliseconds) {
    const std::string reply = AskLoopback(port, "GET /generate_204 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n", 12,
                                          timeoutMilliseconds);
    // "HTTP/1.x 204"
    return reply.size() >= 12 && reply.starts_with("HTTP/1.") && reply.compare(8, 4, " 204") == 0;
}

// False means either that something already answers on the port or that no server could be
// started; error_ is set just in the second case.
bool LocalServices::StartIfNoneAnswers(int port, const std::string& dataDir,
                                       std::function<std::chrono::system_clock::time_point()> clock) {
    if (Running()) return true;
    if (Answers(port)) return false;
    return StartOn({port, 0}, dataDir, {}, std::move(clock));
}

bool LocalServices::StartOn(std::initializer_list<int> ports, const std::string& dataDir, const std::string& proofKey,
                            std::function<std::chrono::system_clock::time_point()> clock) {
    // The server's lines go to a log beside its storage, not into the game's output.
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    auto log = std::make_shared<std::ofstream>(dataDir + "/server.log", std::ios::app);
    // The sink shares ownership of the stream, so the file stays open after this method returns,
    // for as long as the sink is installed.
    if (*log) ServerLog::SetSink([log](std::string_view line) { *log << line << '\n' << std::flush; });
    for (int candidate : ports) {  // the default port, else any free one
        ServicesConfig config;
        config.port = candidate;
        config.dataDir = dataDir;
        config.clock = clock;
        config.promoCodesFile = promoCodesFile_;
        config.proofKey = proofKey;
        auto server = std::make_unique<ServicesServer>(config);
        if (server->Start()) {
            // A server is kept once it has started; a failed candidate is destroyed at the end of
            // its round, leaving server_ as it was and its reason in error_.
            server_ = std::move(server);
            error_.clear();
            return true;
        }
        error_ = server->LastError();
    }
    return false;
}

std::string LocalServices::ProofKey(const std::string& folder, std::string& error) {
    return ProofKeyFile((std::filesystem::path(folder) / kProofKeyFile).string(), error);
}

// Returns the key already in the file if its first line is 64 lowercase hex digits. Anything else,
// a missing file included, leads to a new key that replaces the file. An empty result means
// failure, with the reason in error.
std::string LocalServices::ProofKeyFile(const std::string& file, std::string& error) {
    const std::filesystem::path path(file);
    const std::string folder = path.parent_path().empty() ? std::string(".") : path.parent_path().string();
    auto isKey = [](const std::string& text) {
        if (text.size() != 64) return false;
        for (char c : text)
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
        return true;
    };
    {
        std::ifstream in(path, std::ios::binary);
        std::string text;
        if (in && std::getline(in, text) && isKey(text)) return text;
    }
    // 32 random bytes become 64 hex digits, the length isKey asks for on the next read.
    unsigned char bytes[32];
    SecureRandomBytes(bytes, sizeof bytes);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string key;
    for (unsigned char b : bytes) {
        key += kDigits[b >> 4];
        key += kDigits[b & 15];
    }
    // Written whole under another name, then renamed over: a reader never sees half a key.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string temp = path.string() + ".tmp";
    // The temporary file sits in the same folder because rename cannot cross file systems. Mode
    // 0600 lets just the owner read a newly created file.
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot write " + temp + ": " + std::strerror(errno);
        return {};
    }
    const std::string line = key + "\n";
    // The data is synced before the rename, so a crash should not leave the final name on a file
    // whose contents never reached the disk.
    const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && fsync(fd) == 0;
    close(fd);
    if (!written || std::rename(temp.c_str(), path.string().c_str()) != 0) {
        error = "cannot write " + path.string() + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return {};
    }
    return key;
}

// True if the server on the port knows the key. The key itself is not sent: a fresh random
// challenge goes out, and the proof in the JSON reply must equal ProofOf for that challenge, so an
// earlier reply does not fit.
bool LocalServices::Proves(int port, const std::string& key, int timeoutMilliseconds) {
    if (key.empty()) return false;
    unsigned char bytes[16];
    SecureRandomBytes(bytes, sizeof bytes);
    std::string challenge;
    static constexpr char kDigits[] = "0123456789abcdef";
    for (unsigned char b : bytes) {
        challenge += kDigits[b >> 4];
        challenge += kDigits[b & 15];
    }
    const std::string reply =
        AskLoopback(port, "GET /?challenge=" + challenge + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n", 8192, timeoutMilliseconds);
    const size_t body = reply.find("\r\n\r\n");
    if (!reply.starts_with("HTTP/1.") || body == std::string::npos) return false;
    // With exceptions turned off, bad JSON yields a discarded value, which fails the is_object
    // test below.
    const auto json = nlohmann::json::parse(reply.substr(body + 4), nullptr, false);
    if (!json.is_object() || !json.contains("proof") || !json["proof"].is_string()) return false;
    const std::string proof = json["proof"].get<std::string>();
    const std::string expected = ProofOf(key, challenge);
    // Sizes are compared first because CRYPTO_memcmp reads the same length from both sides. Its
    // running time does not depend on where they differ.
    return !expected.empty() && proof.size() == expected.size() &&
           CRYPTO_memcmp(proof.data(), expected.data(), proof.size()) == 0;
}

// Proven means a server with the same key already runs on the port, so none is started here. A
// port that answers without proof is not tried; the server then goes to a free port and the
// outcome is StartedElsewhere, as it is when starting on the wanted port fails.
LocalServices::Outcome LocalServices::StartUnlessProven(int port, const std::string& dataDir,
                                                        const std::string& proofKey,
                                                        std::function<std::chrono::system_clock::time_point()> clock) {
    if (Running()) return Outcome::Started;
    if (Proves(port, proofKey)) return Outcome::Proven;
    const bool taken = Answers(port);
    // The clock is copied here, since the fallback below may still need it.
    if (!taken && StartOn({port}, dataDir, proofKey, clock)) return Outcome::Started;
    return StartOn({0}, dataDir, proofKey, std::move(clock)) ? Outcome::StartedElsewhere : Outcome::Failed;
}

bool LocalServices::Running() const { return server_ && server_->Running(); }

int LocalServices::Port() const { return server_ ? server_->Port() : 0; }

std::string LocalServices::BaseUrl() const {
    return std::string("http://") + ServicesServer::kHost + ":" + std::to_string(Port()) + "/";
}

// The server stops before the sink is cleared, so lines it logs while stopping still reach the
// file. Calling this again, or with nothing started, does nothing.
void LocalServices::Stop() {
    if (server_) server_->Stop();
    if (server_) ServerLog::SetSink({});
    server_.reset();
}

}  // namespace services
