/*
 * Runs HTTP requests on one worker thread with a libcurl multi handle and posts each result to the
 * main thread. Send checks the URL, wraps the request in a Transfer and queues it; Run collects
 * the queue, configures each transfer with Setup, drives them together and hands completed ones to
 * Finish. The mutex guards the queue and the stop flag, while the running list belongs to the
 * worker. Redirects are not followed, so a 3xx answer comes back as an ordinary response.
 */
#include "engine/net/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/data/TextRules.h"
#include "engine/net/Url.h"

namespace engine {
namespace {

// Clients may be constructed on several threads; call_once runs libcurl's global setup once and
// makes the others wait for it.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void PostResult(const TaskCompletionSource<HttpResponse>& tcs, HttpResponse response) {
    // The closure owns the source and the response, so the Transfer may be destroyed before it
    // runs. It is mutable because a const capture could not be moved from.
    MainThread::Post([t = tcs, r = std::move(response)]() mutable { t.TrySetResult(std::move(r)); });
}

// One request while the worker owns it.
struct Transfer {
    // Must outlive the easy handle, which reads the body straight from this string.
    HttpRequest request;
    TaskCompletionSource<HttpResponse> tcs;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    HttpHeaders headers;
    std::string body;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // Frees the easy handle before the header list it points to. By then the handle must be out of
    // the multi handle.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // Checked before appending, so the body never exceeds the limit; a body of exactly that size
    // is accepted. The flag lets Classify tell this abort from other write errors.
    if (t->body.size() + n > Http::kMaxResponseBytes) {
        t->tooLarge = true;
        return 0;  // aborts the transfer with CURLE_WRITE_ERROR
    }
    t->body.append(data, n);
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    std::string_view line(data, n);
    // A new status line starts a new response (100 Continue, a proxy's answer).
    if (line.starts_with("HTTP/")) {
        // Keeps only the last response's headers, not those of interim answers.
        t->headers.clear();
        return n;
    }
    auto colon = line.find(':');
    // Skips the blank line that ends the headers. Splitting at the first colon keeps later ones in
    // the value: "X-Time: 10:30" gives "10:30".
    if (colon != std::string_view::npos && colon > 0)
        t->headers.emplace_back(text::Trimmed(line.substr(0, colon)), text::Trimmed(line.substr(colon + 1)));
    return n;
}

HttpResult Classify(CURLcode code, bool tooLarge) {
    switch (code) {
        // Success means the exchange completed, whatever the status: a 404 also lands here and
        // goes to FromStatus.
        case CURLE_OK: return HttpResult::Success;
        case CURLE_WRITE_ERROR: return tooLarge ? HttpResult::DataError : HttpResult::ConnectionError;
        case CURLE_BAD_CONTENT_ENCODING:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_PARTIAL_FILE:
        // libcurl can raise this from the declared length before OnBody sees a byte, so tooLarge
        // may still be false.
        case CURLE_FILESIZE_EXCEEDED:
            return HttpResult::DataError;
        default: return HttpResult::ConnectionError;
    }
}

}  // namespace

struct CurlHttpClient::Impl {
    mutable std::mutex mutex;
    std::deque<std::unique_ptr<Transfer>> queued;
    std::vector<std::unique_ptr<Transfer>> running;  // worker only
    // Counts from Enqueue until the result is posted, which can be before the main thread has
    // handled it.
    std::atomic<int> inFlight{0};
    bool stop = false;
    CURLM* multi = nullptr;
    std::thread worker;

    Impl() {
        GlobalInit();
        multi = curl_multi_init();
        // A few connections per host, reused: a small local server is never
        // flooded with idle keep-alive connections.
        curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, 4L);
        // Started last, because Run uses the multi handle at once.
        worker = std::thread([this] { Run(); });
    }

    // The order matters: set the flag, wake the worker, join it, and only then touch the queue
    // without the lock and free the multi handle. Requests the worker never collected are answered
    // here, so their tasks still complete.
    ~Impl() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        curl_multi_wakeup(multi);
        worker.join();
        for (auto& t : queued) PostResult(t->tcs, HttpResponse::Failure(HttpResult::ConnectionError, "HTTP client closed"));
        queued.clear();
        curl_multi_cleanup(multi);
    }

    void Enqueue(std::unique_ptr<Transfer> t) {
        // Counted before queueing; otherwise the worker could finish the request and decrement
        // first, making the count briefly negative.
        inFlight++;
        {
            std::lock_guard lock(mutex);
            queued.push_back(std::move(t));
        }
        // Cuts short the worker's poll, so a new request need not wait out its one-second timeout.
        curl_multi_wakeup(multi);
    }

    // libcurl receives the address of t, so the Transfer must stay put until its handle is freed.
    // Lists hold it by unique_ptr, which lets them grow without moving it.
    bool Setup(Transfer& t) {
        const HttpRequest& r = t.request;
        t.easy = curl_easy_init();
        if (!t.easy) return false;
        CURL* e = t.easy;
        curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        // Stops libcurl from using signals for timeouts, which is unsuitable in a multithreaded
        // program.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(r.EffectiveTimeoutSeconds()));
        // Refuses early when the server declares too large a size; OnBody covers answers that
        // declare none.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(Http::kMaxResponseBytes));
        curl_easy_setopt(e, CURLOPT_USERAGENT, "vellisk/" VELLISK_VERSION);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        if (auto url = Url::Parse(r.url); url && IsLoopbackHost(url->host)) curl_easy_setopt(e, CURLOPT_PROXY, "");
        switch (r.method) {
            // Tells libcurl not to wait for a body, which a HEAD answer never carries.
            case HttpMethod::Head: curl_easy_setopt(e, CURLOPT_NOBODY, 1L); break;
            case HttpMethod::Get: curl_easy_setopt(e, CURLOPT_HTTPGET, 1L); break;
            case HttpMethod::Post:
            case HttpMethod::Put:
                // PUT shares the in-memory POST path; CUSTOMREQUEST then changes only the method
                // name sent.
                curl_easy_setopt(e, CURLOPT_POST, 1L);
                // The explicit size lets the body contain zero bytes. POSTFIELDS keeps the pointer
                // without copying the data.
                curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
                curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
                if (r.method == HttpMethod::Put) curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
                break;
        }
        for (const auto& [name, value] : r.headers) {
            std::string line = name + ": " + value;
            // libcurl copies the text, so the temporary line may go away.
            t.headerList = curl_slist_append(t.headerList, line.c_str());
        }
        // No "Expect: 100-continue" round trip for bodies.
        if (r.method == HttpMethod::Post || r.method == HttpMethod::Put)
            t.headerList = curl_slist_append(t.headerList, "Expect:");
        if (t.headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
        return true;
    }

    // Moves the headers and body out of the transfer, so it must run only once for each.
    void Finish(Transfer& t, CURLcode code) {
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        HttpResult kind = Classify(code, t.tooLarge);
        HttpResponse response;
        if (kind == HttpResult::Success) {
            response = HttpResponse::FromStatus(status, std::move(t.headers), std::move(t.body));
        } else {
            // Picks the most specific reason available: the size limit, then the timeout, then
            // libcurl's detailed message, then its generic text for the code.
            std::string why = t.tooLarge ? "response larger than " + std::to_string(Http::kMaxResponseBytes) + " bytes"
                              : code == CURLE_OPERATION_TIMEDOUT
                                  ? "timed out after " + std::to_string(t.request.EffectiveTimeoutSeconds()) + " s"
                              : t.errorBuffer[0] ? std::string(t.errorBuffer)
                                                 : std::string(curl_easy_strerror(code));
            response = HttpResponse::Failure(kind, std::move(why));
            // Keeps what did arrive: an oversized 200 answer is a DataError that still shows
            // status 200. With no answer at all, status stays 0.
            response.status = status;
            response.headers = std::move(t.headers);
        }
        PostResult(t.tcs, std::move(response));
        inFlight--;
    }

    void Run() {
        for (;;) {
            std::deque<std::unique_ptr<Transfer>> fresh;
            {
                std::lock_guard lock(mutex);
                if (stop) break;
                // Swapping takes the whole queue in one short step, so Setup runs without the lock
                // and does not hold up Enqueue.
                fresh.swap(queued);
            }
            for (auto& t : fresh) {
                if (!Setup(*t)) {
                    PostResult(t->tcs, HttpResponse::Failure(HttpResult::ConnectionError, "cannot create a transfer"));
                    inFlight--;
                    continue;
                }
                curl_multi_add_handle(multi, t->easy);
                running.push_back(std::move(t));
            }
            int stillRunning = 0;
            curl_multi_perform(multi, &stillRunning);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                CURL* easy = msg->easy_handle;
                // Read before the handle is removed, since msg is not valid after that.
                CURLcode code = msg->data.result;
                auto it = std::find_if(running.begin(), running.end(), [easy](const auto& t) { return t->easy == easy; });
                curl_multi_remove_handle(multi, easy);
                if (it == running.end()) continue;
                Finish(**it, code);
                // Destroys the Transfer and its easy handle, so it must follow both the removal
                // from the multi handle and Finish.
                running.erase(it);
            }
            // Sleeps until there is socket activity, a libcurl timer or a wakeup, for at most 1000
            // ms.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        for (auto& t : running) {
            // Handles leave the multi handle before clear() frees them; their callers get a
            // failure instead of waiting forever.
            curl_multi_remove_handle(multi, t->easy);
            PostResult(t->tcs, HttpResponse::Failure(HttpResult::ConnectionError, "HTTP client closed"));
        }
        running.clear();
    }
};

CurlHttpClient::CurlHttpClient() : impl_(std::make_unique<Impl>()) {}

// Defined here, where Impl is a complete type, as unique_ptr needs in order to delete it.
CurlHttpClient::~CurlHttpClient() = default;

Task<HttpResponse> CurlHttpClient::Send(HttpRequest request) {
    TaskCompletionSource<HttpResponse> tcs;
    if (auto why = UrlRefusal(request.url)) {
        Log::Warning("[net] refused " + request.url + ": " + *why);
        // Posted like any other result, so callers handle refusals the same way. The request never
        // reaches the worker and is not counted in InFlight.
        PostResult(tcs, HttpResponse::Failure(HttpResult::ConnectionError, *why));
        return tcs.GetTask();
    }
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->tcs = tcs;
    impl_->Enqueue(std::move(t));
    return tcs.GetTask();
}

int CurlHttpClient::InFlight() const { return impl_->inFlight.load(); }

}  // namespace engine
