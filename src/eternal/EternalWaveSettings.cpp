/*
 * Hands its values to the session's static setters once, on waking; later changes to the fields
 * are not passed on.
 */
#include "eternal/EternalWaveSettings.h"

#include "eternal/EternalWaveSession.h"

void EternalWaveSettings::Awake() {
    EternalWaveSession::SetAttemptsPerDay(attemptsPerDay);
    EternalWaveSession::SetSessionDurationHours(sessionDurationHours);
    EternalWaveSession::SetEditorScheduleBypass(disableScheduleInEditor);
}
