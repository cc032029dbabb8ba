// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Another process that holds a device, as far as it can be seen.
struct SPortHolder
{
    qint64 pid = 0; // 0: not known
    QString name;   // its command name, empty when not known
};

enum class EPortOpenFailure
{
    None,
    NotPresent,   // no device at that path (unplugged, or a COM number without one)
    NoPermission, // the device is there but this user may not open it
    InUse,        // another program holds it
    Refused,      // it opened but refused its settings, or preparing it failed
    Failed,       // any other system error
};

// Why the last open of a port failed, in terms the operator can act on.
struct SPortOpenError
{
    EPortOpenFailure failure = EPortOpenFailure::None;
    int systemError = 0; // errno of the failing call, where there was one
    SPortHolder holder;  // InUse: who, where it could be seen
    QString group;       // NoPermission: the group that may open the device

    bool failed() const { return failure != EPortOpenFailure::None; }
};

// The reason in plain words, in the interface language: "in use by cat (PID 4242)".
// Settings refused and other failures give the system's message for the error.
QString PortOpenErrorText(const SPortOpenError& error);
