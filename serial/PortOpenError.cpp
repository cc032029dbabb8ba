// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/PortOpenError.h"

#include "serial/SerialException.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text)
{
    // The context string is what the translation files look this text up under.
    return QCoreApplication::translate("PortOpenError", text);
}

} // namespace

QString PortOpenErrorText(const SPortOpenError& error)
{
    switch (error.failure) {
    case EPortOpenFailure::None:
        return {};
    case EPortOpenFailure::NotPresent:
        return tr("the device is not present");
    case EPortOpenFailure::NoPermission: {
        // When the group is not known, "dialout" is named.
        const QString group = error.group.isEmpty() ? QStringLiteral("dialout") : error.group;
        return tr("no permission to use the device; add yourself to the group %1 "
                  "(sudo adduser $USER %1) and log in again")
            .arg(group);
    }
    case EPortOpenFailure::InUse:
        // The wording depends on how much of the holder could be seen: PID and name, PID only, or
        // neither.
        if (error.holder.pid > 0 && !error.holder.name.isEmpty())
            return tr("in use by %1 (PID %2)").arg(error.holder.name).arg(error.holder.pid);
        if (error.holder.pid > 0)
            return tr("in use by another program (PID %1)").arg(error.holder.pid);
        return tr("in use by another program");
    case EPortOpenFailure::Refused:
    // These two cases, and any value outside the switch, reach the system message below.
    case EPortOpenFailure::Failed:
        break;
    }
    QString text;
    // When no message can be produced for systemError, a generic sentence is shown instead.
    if (!CSerialException(static_cast<unsigned int>(error.systemError)).GetErrorMessage(text))
        text = tr("the serial port could not be set up");
    return text;
}
