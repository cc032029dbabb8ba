// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <exception>
#include <string>

// The serial layer's error: a failing system call on the port, with its errno.
// Missing or busy devices are not errors of this kind (the open simply fails);
// this is raised when a device that did open refuses its settings or when
// preparing the reader fails.
class CSerialException : public std::exception
{
public:
    explicit CSerialException(unsigned int error);

    // Raises a CSerialException with the errno of the call that just failed.
    [[noreturn]] static void ThrowSerialException();
    [[noreturn]] static void ThrowSerialException(int error);

    // The system's message text for m_dwError, in the locale's language where the
    // C library has translations. False and an empty text for a code without one.
    bool GetErrorMessage(QString& text) const;

    const char* what() const noexcept override { return m_what.c_str(); }

    unsigned int m_dwError;

private:
    std::string m_what;
};
