#pragma once
// What the cloud bridge's account flows answer (services/CloudPrefsBridge). Declared on
// the shell's floor so the boot gate and the save cards can read them; the bridge
// names them as its own (CloudPrefsBridge::CloudSaveAccountPreview, ...).
#include <string>

enum class CloudSaveAccountFlowStatus { Failed = 0, Ready = 1, NeedsResolution = 2, AccountAlreadyLinked = 3 };
// The side the player keeps.
enum class CloudSaveConflictChoice { UseCloud = 0, UseLocal = 1 };

// One two-sided comparison: the device save against the cloud save.
struct CloudSaveAccountPreview {
    CloudSaveAccountFlowStatus Status = CloudSaveAccountFlowStatus::Failed;
    std::string Message;
    int LocalKeyCount = 0;
    int RemoteKeyCount = 0;
    bool LocalHasData = false;
    bool RemoteHasData = false;
    bool LocalNewer = false;
    bool RemoteNewer = false;
    std::string LocalSummary, RemoteSummary;
    std::string LocalUpdatedText, RemoteUpdatedText;
    std::string LocalDetails, RemoteDetails;
    std::string DecisionHint;
    bool Success() const {
        return Status == CloudSaveAccountFlowStatus::Ready || Status == CloudSaveAccountFlowStatus::NeedsResolution;
    }
    bool NeedsResolution() const { return Status == CloudSaveAccountFlowStatus::NeedsResolution; }
};

struct CloudSaveSignInResult {
    bool Success = false;
    std::string Message;
    bool RestartRequired = false;
    bool RestoredCloudSave = false;
    bool CreatedInitialCloudSave = false;
};
