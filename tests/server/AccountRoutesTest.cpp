// Player accounts: the browser sign-in page, the polled sign-in request, the
// tokens, signing in as the account's player and linking it to a guest.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <string>

#include "../engine/data/TempDir.h"
#include "server/ServerLog.h"
#include "server/Services.h"

namespace {

using nlohmann::json;
using services::Request;
using services::Response;

constexpr int64_t kStartMs = 1798358400000;  // 2026-12-27 08:00:00 UTC
// Form bodies are built by plain joining with no escaping, so this holds only letters, digits and
// dashes. Its 16 characters also sit inside the length limits that RefusalsNameTheirField probes
// from both sides.
constexpr const char* kPassword = "correct-horse-42";

// Runs the services in process over a temporary directory, with the clock and the random bytes
// supplied by the fixture. Requests go straight to the router, and time moves only when a test
// adds to nowMs_.
class AccountRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink is shared by the whole process and captures this fixture, so TearDown has to
        // remove it before log_ and logMutex_ are destroyed.
        services::ServerLog::SetSink([this](std::string_view line) {
            std::lock_guard lock(logMutex_);
            log_ += std::string(line) + "\n";
        });
        // A negative delay keeps automatic sign-in off, so a request stays pending until a test
        // posts the form.
        Open(-1);
    }
    void TearDown() override {
        // The order matters: the services close while the sink still listens, the flush gives
        // queued lines time to arrive, and only then is the sink taken away.
        live_.reset();
        services::ServerLog::Flush(std::chrono::milliseconds(500));
        services::ServerLog::SetSink(nullptr);
    }
    // Can be called again within a test: the directory, the clock and the random sequence carry
    // on, so stored accounts and tokens outlive the reopening. An ASSERT here ends only this
    // helper, not the test that called it.
    void Open(int64_t autoSignInAfterMs, services::Throttles::Limits limits = {}) {
        // The old instance must let go of the directory before a new one opens the same path.
        live_.reset();
        services::ServiceEnv env;
        env.throttleLimits = limits;
        // Reads nowMs_ at each call, so a change made by a test counts from the next request on.
        env.nowMs = [this] { return nowMs_; };
        env.randomBytes = [this](unsigned char* out, size_t count) {
            // The generator gives 32 bits at a time and the shift keeps the top eight, a value
            // from 0 to 255. With the fixed seed, the same sequence of calls yields the same ids,
            // codes and tokens.
            for (size_t i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(random_() >> 24);
        };
        // Fewer iterations make each password check cheaper, which adds up: the back-off test
        // signs in a dozen names before its first guess.
        env.passwordIterations = 1000;
        env.autoSignInAfterMs = autoSignInAfterMs;
        std::string error;
        live_ = services::Services::Open(dir_.Path() + "/services", env, error);
        ASSERT_TRUE(live_) << error;
    }

    // An empty token sends no Authorization header at all, which is how the tests ask as nobody.
    // The peer is the client address the throttles count by; left empty, the call counts as coming
    // from inside the process.
    Response Send(std::string method, std::string path, std::string body = {}, std::string token = {},
                  services::Fields query = {}, std::string peer = {}) {
        Request r;
        r.peer = std::move(peer);
        r.method = std::move(method);
        r.path = std::move(path);
        r.body = std::move(body);
        r.query = std::move(query);
        if (!token.empty()) r.headers.emplace_back("Authorization", "Bearer " + token);
        return live_->router().Handle(std::move(r));
    }
    struct Guest {
        std::string id, token;
    };
    // A field missing from the answer becomes an empty string instead of throwing, so a failed
    // creation shows up later as a 401 or a wrong id.
    Guest NewGuest() {
        json j = json::parse(Send("POST", "/v1/players/anonymous").body);
        return {j.value("playerId", ""), j.value("token", "")};
    }
    // The four parts go different ways: the id and code are posted with the form, the secret goes
    // only into polls, and the path is what a browser would open.
    struct Started {
        std::string id, secret, path, code;
    };
    Started Start() {
        Response r = Send("POST", "/v1/accounts/sign-in-requests", "{}");
        EXPECT_EQ(r.status, 200) << r.body;
        json j = json::parse(r.body);
        return {j.value("requestId", ""), j.value("pollSecret", ""), j.value("signInPath", ""), j.value("code", "")};
    }
    // The page's form as the person at the game posts it: with the code the game shows.
    Response Post(const Started& s, const std::string& name, const std::string& password) {
        return PostCode(s, s.code, name, password);
    }
    // Values go into the form as they are, so a caller must pass text that needs no
    // percent-encoding. Tests that need a client address or a missing code build the body
    // themselves.
    Response PostCode(const Started& s, const std::string& code, const std::string& name, const std::string& password) {
        return Send("POST", "/accounts/sign-in",
                    "request=" + s.id + "&code=" + code + "&name=" + name + "&password=" + password);
    }
    // An empty secret means the request's own one, so this helper cannot send an empty secret;
    // RefusalsNameTheirField posts a bare object for that case.
    Response Poll(const Started& s, std::string secret = {}) {
        return Send("POST", "/v1/accounts/sign-in-requests/" + s.id + "/poll",
                    json{{"pollSecret", secret.empty() ? s.secret : secret}}.dump());
    }
    // A finished browser sign-in as the name: the access and refresh tokens.
    std::pair<std::string, std::string> SignInAs(const std::string& name, const std::string& password = kPassword) {
        // Each call uses up a request of its own. The first call for a name creates the account
        // and later ones check the password, so two calls with one name give two sessions of the
        // same account.
        Started s = Start();
        EXPECT_EQ(Post(s, name, password).status, 200);
        json j = json::parse(Poll(s).body);
        EXPECT_EQ(j.value("status", ""), "signed-in");
        return {j.value("accessToken", ""), j.value("refreshToken", "")};
    }

    // Declared before live_, so the directory is destroyed after the services that keep their
    // files in it.
    engine::testing::TempDir dir_;
    std::unique_ptr<services::Services> live_;
    int64_t nowMs_ = kStartMs;
    std::mt19937 random_{3};
    // Guards log_, which the sink appends to and the log test searches.
    std::mutex logMutex_;
    std::string log_;
};

// Takes one request from pending to its tokens, then a second one for the same name to show what a
// refused password leaves behind.
TEST_F(AccountRoutesTest, ASignInFinishedOnThePageGivesTokensAtTheNextPoll) {
    Started s = Start();
    EXPECT_EQ(s.path, "/accounts/sign-in?request=" + s.id);
    Response page = Send("GET", "/accounts/sign-in", {}, {}, {{"request", s.id}});
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.Header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page.body.find("name=\"password\""), std::string::npos);
    // The page has to carry the request id, since the form posts it back together with the name
    // and password.
    EXPECT_NE(page.body.find(s.id), std::string::npos);

    // Polling early uses nothing up: the same request is finished by the form a few lines on.
    EXPECT_EQ(json::parse(Poll(s).body)["status"], "pending");
    // A new name makes the account; a wrong password for it afterwards is refused on the page.
    Response made = Post(s, "Ayla", kPassword);
    EXPECT_EQ(made.status, 200);
    EXPECT_NE(made.body.find("You are signed in"), std::string::npos);
    Response polled = Poll(s);
    ASSERT_EQ(polled.status, 200) << polled.body;
    json tokens = json::parse(polled.body);
    EXPECT_EQ(tokens["status"], "signed-in");
    EXPECT_EQ(tokens["accessToken"].get<std::string>().size(), 64u);
    EXPECT_EQ(tokens["refreshToken"].get<std::string>().size(), 64u);
    EXPECT_EQ(tokens["accessExpiresInSeconds"], 3600);
    // The spent request answers 410 because its row is still stored; once purged it would be 404,
    // as the last test shows.
    EXPECT_EQ(Poll(s).status, 410) << "the tokens go out once";

    Started again = Start();
    Response wrong = Post(again, "ayla", "not-the-password");
    EXPECT_EQ(wrong.status, 401);
    EXPECT_NE(wrong.body.find("Wrong name or password."), std::string::npos);
    // A refused password does not end the request, so the next post can still finish this same
    // one.
    EXPECT_EQ(json::parse(Poll(again).body)["status"], "pending");
    EXPECT_EQ(Post(again, "AYLA", kPassword).status, 200) << "names compare without case";
    // The equal account id proves that AYLA reached the account made as Ayla; a status of 200
    // alone could also mean a new account.
    EXPECT_EQ(json::parse(Poll(again).body)["accountId"], tokens["accountId"]);
}

// Two credentials are in play: the bearer token says which player is asking, and the access token
// in the body says which account is meant.
TEST_F(AccountRoutesTest, TheTokenSignsInAsTheAccountsPlayerAndLinkingAnotherPlayerIsRefused) {
    Guest first = NewGuest();
    auto [access, refresh] = SignInAs("keeper");
    Response linked = Send("POST", "/v1/players/me/account", json{{"accessToken", access}}.dump(), first.token);
    ASSERT_EQ(linked.status, 200) << linked.body;
    json me = json::parse(Send("GET", "/v1/players/me", {}, first.token).body);
    // The size is asserted before the element is read, because indexing past the end of a const or
    // empty array would not give a clean failure.
    ASSERT_EQ(me["identities"].size(), 1u);
    EXPECT_EQ(me["identities"][0]["typeId"], "player-account");
    // Linking again is no change.
    EXPECT_EQ(Send("POST", "/v1/players/me/account", json{{"accessToken", access}}.dump(), first.token).status, 200);

    // A second device: its guest signs in with the account and becomes the account's player.
    Guest second = NewGuest();
    auto [access2, refresh2] = SignInAs("keeper");
    // No bearer token goes along: the account alone decides which player comes back, so the second
    // guest's id plays no part.
    Response signedIn = Send("POST", "/v1/players/account", json{{"accessToken", access2}}.dump());
    ASSERT_EQ(signedIn.status, 200) << signedIn.body;
    json player = json::parse(signedIn.body);
    EXPECT_EQ(player["playerId"], first.id);
    EXPECT_NE(player["playerId"], second.id);
    // Both devices' sessions stay good.
    EXPECT_EQ(json::parse(Send("GET", "/v1/players/me", {}, player["token"]).body)["playerId"], first.id);
    EXPECT_EQ(Send("GET", "/v1/players/me", {}, first.token).status, 200);

    // The second guest cannot take the account that has a player.
    Response taken = Send("POST", "/v1/players/me/account", json{{"accessToken", access2}}.dump(), second.token);
    EXPECT_EQ(taken.status, 409);
    EXPECT_EQ(json::parse(taken.body)["reason"], "account already linked");
    // The refused link must leave nothing behind on the guest.
    EXPECT_EQ(json::parse(Send("GET", "/v1/players/me", {}, second.token).body)["identities"].size(), 0u);

    // An account without a player signs in as a new player, linked to it.
    auto [fresh, unused] = SignInAs("newcomer");
    json made = json::parse(Send("POST", "/v1/players/account", json{{"accessToken", fresh}}.dump()).body);
    EXPECT_NE(made["playerId"], first.id);
    EXPECT_EQ(json::parse(Send("GET", "/v1/players/me", {}, made["token"]).body)["identities"].size(), 1u);
}

TEST_F(AccountRoutesTest, TokensExpireRenewAndEnd) {
    auto [access, refresh] = SignInAs("timer");
    Guest guest = NewGuest();
    // Landing exactly on the end is deliberate: a token issued at t is already refused at t + 3600
    // s. The guest's own token is unaffected and is used again below.
    nowMs_ += 3600 * 1000;  // the access token's hour is over
    EXPECT_EQ(Send("POST", "/v1/players/me/account", json{{"accessToken", access}}.dump(), guest.token).status, 401);
    Response renewed = Send("POST", "/v1/accounts/token", json{{"refreshToken", refresh}}.dump());
    ASSERT_EQ(renewed.status, 200) << renewed.body;
    json next = json::parse(renewed.body);
    // Renewing replaces the refresh token, so the old one is dead at once and the rest of the test
    // has to use the pair in next.
    EXPECT_EQ(Send("POST", "/v1/accounts/token", json{{"refreshToken", refresh}}.dump()).status, 401) << "renewed once";
    EXPECT_EQ(Send("POST", "/v1/players/me/account", json{{"accessToken", next["accessToken"]}}.dump(), guest.token).status,
              200);
    // Signing out with the refresh token ends the whole session: the access token is refused below
    // as well, though no time has passed since it was issued.
    EXPECT_EQ(Send("POST", "/v1/accounts/sign-out", json{{"refreshToken", next["refreshToken"]}}.dump()).status, 200);
    EXPECT_EQ(Send("POST", "/v1/accounts/token", json{{"refreshToken", next["refreshToken"]}}.dump()).status, 401);
    EXPECT_EQ(Send("POST", "/v1/players/account", json{{"accessToken", next["accessToken"]}}.dump()).status, 401);

    // A request not finished in its five minutes is gone from the page and the poll alike.
    Started late = Start();
    // Exactly five minutes already counts as over. The password posted below is the right one, so
    // only the request's age can explain the 410.
    nowMs_ += 5 * 60 * 1000;
    EXPECT_EQ(Poll(late).status, 410);
    EXPECT_EQ(Send("GET", "/accounts/sign-in", {}, {}, {{"request", late.id}}).status, 410);
    EXPECT_EQ(Post(late, "timer", kPassword).status, 410);
}

TEST_F(AccountRoutesTest, WithoutABrowserASettingCompletesThePendingSignInAfterItsDelayOrNever) {
    // With a delay of 2000 ms, a request started at t is pending when polled at t and signed in
    // when polled at t + 2000, with no form posted in between.
    Open(2000);
    Started s = Start();
    EXPECT_EQ(json::parse(Poll(s).body)["status"], "pending");
    nowMs_ += 2000;
    json done = json::parse(Poll(s).body);
    EXPECT_EQ(done["status"], "signed-in");
    Guest guest = NewGuest();
    EXPECT_EQ(Send("POST", "/v1/players/me/account", json{{"accessToken", done["accessToken"]}}.dump(), guest.token).status,
              200);
    // The headless account has no password anyone could post.
    EXPECT_EQ(Post(Start(), "headless", "").status, 400);

    Open(-1);
    Started never = Start();
    // Ninety seconds is far past the delay used above yet short of the five-minute end, so pending
    // here means that nothing completed the request, not that it ran out.
    nowMs_ += 90 * 1000;
    EXPECT_EQ(json::parse(Poll(never).body)["status"], "pending");
}

// Each secret is first put through a real request, accepted or refused, so the store and the log
// have had their chance to write it down.
TEST_F(AccountRoutesTest, NoPasswordOrTokenReachesTheLogOrTheTable) {
    auto [access, refresh] = SignInAs("secretive");
    Guest guest = NewGuest();
    ASSERT_EQ(Send("POST", "/v1/players/me/account", json{{"accessToken", access}}.dump(), guest.token).status, 200);
    Started wrong = Start();
    EXPECT_EQ(Post(wrong, "secretive", "wrong-password-7").status, 401);
    live_.reset();  // the file whole, its log folded in
    // Waits up to half a second for queued log lines, as a line arriving after the search would go
    // unnoticed.
    services::ServerLog::Flush(std::chrono::milliseconds(500));
    std::string bytes;
    // Joins every file in the services directory into one string, so the search does not depend on
    // file names or formats.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path() + "/services")) {
        std::ifstream in(entry.path(), std::ios::binary);
        bytes.append(std::istreambuf_iterator<char>(in), {});
    }
    // Without this, a wrong path or an empty directory would make every search below succeed for
    // no reason.
    ASSERT_FALSE(bytes.empty());
    for (const std::string& secret : {std::string(kPassword), std::string("wrong-password-7"), access, refresh, guest.token}) {
        EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
        std::lock_guard lock(logMutex_);
        EXPECT_EQ(log_.find(secret), std::string::npos) << secret;
    }
}

TEST_F(AccountRoutesTest, RefusalsNameTheirField) {
    Started s = Start();
    struct PageCase {
        std::string body;
        int status;
        const char* field;
    };
    // The id and code are good, so each case built on this has just one thing wrong with it.
    const std::string form = "request=" + s.id + "&code=" + s.code;
    // The plus sign decodes to a space. The lengths lie outside the accepted range: 2 and 33
    // characters for a name, 129 for a password. The 1100-character password is too long as well,
    // yet it answers 413, so the size of the body is judged before its fields.
    const std::vector<PageCase> pages = {
        {form + "&name=ab&password=" + kPassword, 400, "name"},
        {form + "&name=has+space&password=" + kPassword, 400, "name"},
        {form + "&name=" + std::string(33, 'n') + "&password=" + kPassword, 400, "name"},
        {form + "&name=okname&password=short", 400, "password"},
        {form + "&name=okname&password=" + std::string(129, 'p'), 400, "password"},
        {"request=nothex&name=okname&password=" + std::string(kPassword), 400, "request"},
        {form + "&name=okname&password=" + std::string(1100, 'p'), 413, "body"},
    };
    for (const PageCase& c : pages) {
        SCOPED_TRACE(c.body.substr(0, 80));
        Response r = Send("POST", "/accounts/sign-in", c.body);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.body.find("data-field=\"" + std::string(c.field) + "\""), std::string::npos) << r.body;
    }
    // Thirty-two hex digits are a well-formed id that no request has, hence 404, where the
    // malformed id above gave 400.
    EXPECT_EQ(Send("GET", "/accounts/sign-in", {}, {}, {{"request", std::string(32, 'a')}}).status, 404);

    // Parses without throwing and, when no details are present, returns the whole body, so a
    // failed comparison prints what the server really said.
    auto field = [](const Response& r) {
        auto body = json::parse(r.body, nullptr, false);
        return body.is_object() && body.contains("details") ? body["details"][0].value("field", "") : "(none) " + r.body;
    };
    EXPECT_EQ(field(Send("POST", "/v1/accounts/sign-in-requests/xyz/poll", json{{"pollSecret", s.secret}}.dump())), "requestId");
    EXPECT_EQ(field(Send("POST", "/v1/accounts/sign-in-requests/" + s.id + "/poll", "{}")), "pollSecret");
    EXPECT_EQ(Poll(s, std::string(64, '0')).status, 404) << "a wrong secret opens nothing";
    EXPECT_EQ(field(Send("POST", "/v1/accounts/token", R"({"refreshToken":"x"})")), "refreshToken");
    EXPECT_EQ(field(Send("POST", "/v1/players/account", R"({"accessToken":5})")), "accessToken");
    Guest guest = NewGuest();
    // The guest is signed in here, so the 401 comes from the unknown access token; in the line
    // after, the bearer token is missing too.
    EXPECT_EQ(Send("POST", "/v1/players/me/account", json{{"accessToken", std::string(64, 'a')}}.dump(), guest.token).status,
              401);
    EXPECT_EQ(Send("POST", "/v1/players/me/account", json{{"accessToken", std::string(64, 'a')}}.dump()).status, 401);
}

// The request id travels in the URL the game opens (the process list, the browser's
// history); the code travels only in the answer the game holds and is shown on its screen.
TEST_F(AccountRoutesTest, TheRequestIdWithoutTheGamesCodeCannotTakeTheSignIn) {
    Started victim = Start();
    // The split into halves further down relies on this length.
    ASSERT_EQ(victim.code.size(), 6u);
    EXPECT_EQ(victim.path.find(victim.code), std::string::npos);
    Response page = Send("GET", "/accounts/sign-in", {}, {}, {{"request", victim.id}});
    EXPECT_NE(page.body.find("A request from this computer at "), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("name=\"code\""), std::string::npos);
    EXPECT_EQ(page.body.find(victim.code), std::string::npos) << "the page never shows the code";

    // The attacker's own account, posted on the victim's request with no code, then guesses.
    EXPECT_EQ(Send("POST", "/accounts/sign-in", "request=" + victim.id + "&name=mallory&password=" + kPassword).status,
              403);
    Response second = PostCode(victim, "AAAAAA", "mallory", kPassword);
    EXPECT_EQ(second.status, 403);
    EXPECT_NE(second.body.find("1 more wrong code will end this sign-in"), std::string::npos) << second.body;
    EXPECT_EQ(json::parse(Poll(victim).body)["status"], "pending");
    Response third = PostCode(victim, "BBBBBB", "mallory", kPassword);
    EXPECT_EQ(third.status, 403);
    EXPECT_NE(third.body.find("this sign-in has ended"), std::string::npos);
    // Ended: not even the right code finishes it now, and the victim's poll never hands out an account.
    EXPECT_EQ(Post(victim, "mallory", kPassword).status, 410);
    Response polled = Poll(victim);
    EXPECT_EQ(polled.status, 410);
    // The poll says why the request ended, which lets the game tell wrong codes from a request
    // that ran out of time.
    EXPECT_NE(polled.body.find("wrong codes"), std::string::npos) << polled.body;

    // The person at the game types the code as they read it: case and dashes do not matter.
    Started honest = Start();
    // A code such as ABCDEF becomes ABC-DEF here and abc-def after the loop.
    std::string typed = honest.code.substr(0, 3) + "-" + honest.code.substr(3);
    // The inner cast is needed because std::tolower is undefined for negative values, which a
    // plain char can hold.
    for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(PostCode(honest, typed, "ayla", kPassword).status, 200);
    EXPECT_EQ(json::parse(Poll(honest).body)["status"], "signed-in");
}

TEST_F(AccountRoutesTest, PasswordGuessesAreCappedPerAccountAndBackOffPerAccountAndClient) {
    SignInAs("target");
    // Creates name0 to name10, one account for each of the eleven guesses made from a single
    // client at the end.
    for (int i = 0; i < 11; ++i) SignInAs("name" + std::to_string(i));
    nowMs_ += 60 * 1000;  // those checks out of the minute
    // Each guess opens a fresh request and sends its right code, so only the name, password and
    // peer can decide the answer. The request itself is started without a peer and is not charged
    // to the guessing client.
    auto guess = [&](const std::string& name, const std::string& password, const std::string& peer) {
        Started s = Start();
        return Send("POST", "/accounts/sign-in",
                    "request=" + s.id + "&code=" + s.code + "&name=" + name + "&password=" + password, {}, {}, peer);
    };
    // Three free failures, then each try waits, doubling: 1 s, 2 s, ...
    for (int i = 0; i < 4; ++i) EXPECT_EQ(guess("target", "wrong-guess-" + std::to_string(i), "127.0.0.9").status, 401);
    Response waiting = guess("target", kPassword, "127.0.0.9");
    EXPECT_EQ(waiting.status, 429) << "even the right password waits out the back-off";
    EXPECT_EQ(waiting.Header("Retry-After"), "1");
    nowMs_ += 1000;
    // The wait is over, so this guess is checked and fails as the fifth, doubling the wait to two
    // seconds. The call after it is held back unchecked.
    EXPECT_EQ(guess("target", "wrong-guess-4", "127.0.0.9").status, 401);
    EXPECT_EQ(guess("target", "wrong-guess-5", "127.0.0.9").Header("Retry-After"), "2");
    // Past the back-off, an account takes at most five checks in any minute.
    nowMs_ += 2000;
    // Five checks have run in this minute, four at its start and one a second later; the two held
    // calls did not count. The two-second wait has passed, so only the cap per account is left to
    // refuse this.
    EXPECT_EQ(guess("target", kPassword, "127.0.0.9").status, 429) << "the sixth check within the minute";
    nowMs_ += 60 * 1000;
    EXPECT_EQ(guess("target", kPassword, "127.0.0.9").status, 200) << "a success clears the account's back-off";

    // A client guessing over many names backs off too, after ten failures.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(guess("name" + std::to_string(i), "wrong-guess-x", "127.0.0.7").status, 401);
    Response client = guess("fresh-name", kPassword, "127.0.0.7");
    EXPECT_EQ(client.status, 429);
    EXPECT_NE(client.body.find("from this computer"), std::string::npos);
    // The same name and password succeed from another address, so the refusal before belonged to
    // the client and not to the name.
    EXPECT_EQ(guess("fresh-name", kPassword, "127.0.0.8").status, 200) << "another client is not held";
}

TEST_F(AccountRoutesTest, NewGuestsAndSignInRequestsAreCappedPerClientAMinute) {
    services::Throttles::Limits limits;
    limits.guestsPerClientPerMinute = 3;
    limits.signInRequestsPerClientPerMinute = 2;
    // The limits are read when the services open, so they have to be opened again to take the
    // lower ones.
    Open(-1, limits);
    struct Case {
        const char* path;
        int allowed;
    };
    // The allowed numbers repeat the two limits set above and must change with them.
    for (const Case& c : {Case{"/v1/players/anonymous", 3}, Case{"/v1/accounts/sign-in-requests", 2}}) {
        SCOPED_TRACE(c.path);
        for (int i = 0; i < c.allowed; ++i) EXPECT_EQ(Send("POST", c.path, "{}", {}, {}, "127.0.0.5").status, 200);
        Response over = Send("POST", c.path, "{}", {}, {}, "127.0.0.5");
        EXPECT_EQ(over.status, 429);
        EXPECT_EQ(json::parse(over.body)["reason"], "too many requests");
        EXPECT_FALSE(over.Header("Retry-After").empty());
        EXPECT_EQ(Send("POST", c.path, "{}", {}, {}, "127.0.0.6").status, 200) << "another client";
        EXPECT_EQ(Send("POST", c.path, "{}").status, 200) << "in process the game is the only client";
    }
    nowMs_ += 60 * 1000;
    EXPECT_EQ(Send("POST", "/v1/players/anonymous", "{}", {}, {}, "127.0.0.5").status, 200) << "a minute later";
}

TEST_F(AccountRoutesTest, EndedSignInRequestsAndSessionsArePurged) {
    // Leaves one finished request and one session behind; with the pending request below, that
    // makes the two requests counted after five minutes.
    auto [access, refresh] = SignInAs("keeper");
    Started pending = Start();
    services::PurgeCounts counts;
    ASSERT_TRUE(live_->PurgeExpired(&counts));
    EXPECT_EQ(counts.signInRequests, 0);
    EXPECT_EQ(counts.accountSessions, 0);

    nowMs_ += 5 * 60 * 1000;  // both requests' end
    ASSERT_TRUE(live_->PurgeExpired(&counts));
    EXPECT_EQ(counts.signInRequests, 2);
    EXPECT_EQ(counts.accountSessions, 0) << "a refresh token lives 30 days";
    EXPECT_EQ(Poll(pending).status, 404) << "gone, not merely expired";
    // Renewing here moves the session's thirty days on from this moment. It stays a single
    // session, as the last purge counts one and not two.
    json renewed = json::parse(Send("POST", "/v1/accounts/token", json{{"refreshToken", refresh}}.dump()).body);

    // The LL suffix is needed: thirty days are 2,592,000,000 ms, more than a 32-bit int can hold.
    nowMs_ += 30LL * 24 * 60 * 60 * 1000;
    ASSERT_TRUE(live_->PurgeExpired(&counts));
    EXPECT_EQ(counts.accountSessions, 1);
    EXPECT_EQ(Send("POST", "/v1/accounts/token", json{{"refreshToken", renewed["refreshToken"]}}.dump()).status, 401);
}

}  // namespace
