#pragma once
// The reset panel's calls the board client hears (GameResetter's progress reset and test
// flag): the "LeaderboardManager" scene part subscribes them; a test without the scene
// calls this itself. Subscribing again replaces, never doubles, the subscriptions.
void SubscribeLeaderboardToResetPanel();
