#pragma once
// What the game-services client answers for the cloud store and the player's
// identities (services/ServicesClient.h).
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
struct HttpResponse;
}

// A cloud or account call that did not succeed, told apart as the cloud-save code needs it.
enum class CloudFailureKind {
    None,
    WriteConflict,         // a guarded save met another lock: `key` names it; nothing was written
    NotFound,              // no such item, or no cloud data to delete
    AccountAlreadyLinked,  // the account has another player (or this player another account)
    Network,               // no answer, an unreadable one, or a server fault: try again later
    Other,                 // refused otherwise: see code and message
};

struct CloudFailure {
    CloudFailureKind kind = CloudFailureKind::None;
    std::string key;  // WriteConflict: the key whose lock was not the stored one
    long status = 0;
    int code = 0;
    std::string message;
    bool Retryable() const { return kind == CloudFailureKind::Network; }
};

struct CloudItem {
    std::string key;
    std::string value;
    std::string writeLock;
};

// One item to save: writeLock is the lock last known for the key, none for a key believed new.
struct CloudSaveItem {
    std::string key;
    std::string value;
    std::optional<std::string> writeLock;
};

enum class CloudSaveWriteMode { Guarded, ForceOverwrite };

// An identity of the player: the linked player account is {"player-account", its id}.
struct PlayerIdentity {
    std::string typeId;
    std::string userId;
};

// A save's answer: the new lock of each written key, in the order sent.
using CloudWriteLocks = std::vector<std::pair<std::string, std::string>>;

// Where a save stands in an upload of several batches: every batch but the last is only
// staged by the services; the last (commit) makes them current with its own items and
// removes the deletes, all in one step, so a reader sees the whole upload or none of it.
// The default is a save of its own items alone.
struct CloudUploadPart {
    std::string uploadId;  // empty: not part of an upload
    int batch = 0;         // 1-based
    bool commit = true;
    std::vector<std::string> deletes;  // cloud keys, with the commit
};

template <class T>
struct CloudResult {
    std::optional<T> value;
    CloudFailure failure;
    bool Succeeded() const { return value.has_value(); }
};

// Reading a refused or failed cloud call (also for tests).
CloudFailure ReadCloudFailure(const engine::HttpResponse& response);
