// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/CompoundFile.h"

#include <QCoreApplication>
#include <QFile>

// Not the umbrella header: it pulls in GIO, whose member "signals" clashes with Qt.
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <mutex>

namespace {

// Streams below this size would belong in the container's mini stream; padding
// them keeps every reader on the plain sector chain.
constexpr qsizetype kMinStreamSize = 4096;

// Every write calls this first; std::call_once makes gsf_init run a single time per process, even
// when several threads start writing at once.
void initGsfOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

QString gsfMessage(const GError* err)
{
    return err && err->message ? QString::fromUtf8(err->message) : QString();
}

// Falls back to a generic translated message when libgsf reported no text, so a failure never
// comes back with an empty reason.
QString failure(const QString& reason)
{
    return reason.isEmpty() ? QCoreApplication::translate("ExcelHelper", "The file could not be written.")
                            : reason;
}

// Accepts null so the cleanup at the end can release whichever of sink, container and child were
// actually created.
template<typename T>
void unref(T* object)
{
    if (object)
        g_object_unref(object);
}

} // namespace

bool WriteCompoundFile(const QString& path, const QString& streamName, const QByteArray& stream,
                       QString* error)
{
    initGsfOnce();
    auto fail = [error](const QString& reason) {
        if (error)
            *error = failure(reason);
        return false;
    };

    GError* err = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(QFile::encodeName(path).constData(), &err);
    if (!sink) {
        const QString reason = gsfMessage(err);
        if (err)
            g_error_free(err);
        return fail(reason);
    }
    GsfOutfile* container = gsf_outfile_msole_new(sink);
    GsfOutput* child =
        container ? gsf_outfile_new_child(container, streamName.toUtf8().constData(), FALSE) : nullptr;

    QByteArray padded;
    const QByteArray* data = &stream;
    // Short streams are padded with zero bytes up to the minimum size: a 100-byte stream gets 3996
    // zeros appended, making 4096.
    if (stream.size() < kMinStreamSize) {
        padded = stream;
        padded.append(kMinStreamSize - stream.size(), '\0');
        data = &padded;
    }

    // A missing container or child counts as a failed write, so the sink is marked with an error
    // below and nothing replaces the target.
    bool ok = child && gsf_output_write(child, static_cast<size_t>(data->size()),
                                        reinterpret_cast<const guint8*>(data->constData()));
    QString reason;
    if (!ok) {
        // The child's error is preferred; the sink's error is used only when the child gave no
        // message.
        reason = gsfMessage(child ? gsf_output_error(child) : nullptr);
        if (reason.isEmpty())
            reason = gsfMessage(gsf_output_error(sink));
        // An output with an error set drops its temporary file when closed
        // instead of renaming it over the target.
        if (!gsf_output_error(sink))
            gsf_output_set_error(sink, 0, "aborted");
    }
    // Outputs are closed innermost first: child, then container, then sink. The "&& ok" keeps the
    // reason of the first failure instead of overwriting it with a later one.
    if (child && !gsf_output_is_closed(child) && !gsf_output_close(child) && ok) {
        ok = false;
        reason = gsfMessage(gsf_output_error(child));
    }
    if (container && !gsf_output_is_closed(GSF_OUTPUT(container)) &&
        !gsf_output_close(GSF_OUTPUT(container)) && ok) {
        ok = false;
        reason = gsfMessage(gsf_output_error(GSF_OUTPUT(container)));
    }
    if (!gsf_output_is_closed(sink) && !gsf_output_close(sink) && ok) {
        ok = false;
        reason = gsfMessage(gsf_output_error(sink));
    }
    // A sink that closed but still carries an error counts as a failure.
    if (ok && gsf_output_error(sink)) {
        ok = false;
        reason = gsfMessage(gsf_output_error(sink));
    }
    // Released on both success and failure.
    unref(child);
    unref(container);
    unref(sink);
    return ok ? true : fail(reason);
}
