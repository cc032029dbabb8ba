// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/SerialException.h"

#include <cerrno>
#include <cstring>

namespace {

// glibc's strerror_r invents "Unknown error N" for codes it does not know; the
// description table tells the known codes apart, whatever the locale's language.
bool hasSystemMessage(int error)
{
#if defined(__GLIBC__)
    return strerrordesc_np(error) != nullptr;
#else
    char probe[8];
    return strerror_r(error, probe, sizeof probe) != EINVAL;
#endif
}

QString systemMessage(int error)
{
    char buffer[256] = {};
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
#else
    if (strerror_r(error, buffer, sizeof buffer) != 0)
        return {};
    return QString::fromLocal8Bit(buffer);
#endif
}

} // namespace

CSerialException::CSerialException(unsigned int error)
    : m_dwError(error)
    , m_what("serial port error " + std::to_string(error))
{
}

void CSerialException::ThrowSerialException()
{
    throw CSerialException(static_cast<unsigned int>(errno));
}

void CSerialException::ThrowSerialException(int error)
{
    throw CSerialException(static_cast<unsigned int>(error));
}

bool CSerialException::GetErrorMessage(QString& text) const
{
    text.clear();
    const int error = static_cast<int>(m_dwError);
    if (error <= 0 || !hasSystemMessage(error))
        return false;
    text = systemMessage(error);
    return !text.isEmpty();
}
