#include "db/DatabaseValidation.h"

#include "db/EmbeddedEngine.h"
#include "db/FirebirdStatus.h"

#include <QByteArray>
#include <QFileInfo>

namespace tesmarin {

namespace {

void appendShortItem(QByteArray& block, char item, const QByteArray& value) {
    block += item;
    block += char(qMin<qsizetype>(value.size(), 255));
    block += value.left(255);
}

void appendLongItem(QByteArray& block, char item, const QByteArray& value) {
    const qsizetype size = qMin<qsizetype>(value.size(), 65535);
    block += item;
    block += char(size & 0xFF);
    block += char((size >> 8) & 0xFF);
    block += value.left(size);
}

void appendNumberItem(QByteArray& block, char item, quint32 value) {
    block += item;
    for (int shift = 0; shift < 32; shift += 8)
        block += char((value >> shift) & 0xFF);
}

class ServiceAttachment {
public:
    ~ServiceAttachment() {
        if (handle != 0) {
            ISC_STATUS_ARRAY status{};
            isc_service_detach(status, &handle);
        }
    }
    isc_svc_handle handle = 0;
};

} // namespace

bool validationFindsDamage(const QStringList& findings) {
    // The summary comes as lines or as one text (the status of the last
    // query: "Summary of validation errors \tNumber of database page
    // warnings\t: 2"); its heading says "errors" whatever it counts.
    for (QString finding : findings) {
        finding.remove(QLatin1String("Summary of validation errors"), Qt::CaseInsensitive);
        if (finding.contains(QLatin1String("error"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

namespace {

DatabaseValidation validateOnce(const FirebirdLocation& location) {
    DatabaseValidation result;
    if (location.embedded() && !QFileInfo(location.path).isFile()) {
        result.findings.append(QStringLiteral("ファイルがありません: ") + location.path);
        return result;
    }
    useSharedEmbeddedEngine();
    const EngineThreadSignalGuard engineThreads;

    QByteArray attachBlock;
    attachBlock += char(isc_spb_version);
    attachBlock += char(isc_spb_current_version);
    if (!location.user.isEmpty())
        appendShortItem(attachBlock, isc_spb_user_name, location.user.toUtf8());
    if (!location.password.isEmpty())
        appendShortItem(attachBlock, isc_spb_password, location.password.toUtf8());
    const QByteArray serviceName =
        location.embedded() ? QByteArray("service_mgr") : location.server.trimmed().toUtf8() + ":service_mgr";

    ISC_STATUS_ARRAY status{};
    ServiceAttachment service;
    if (isc_service_attach(status, 0, serviceName.constData(), &service.handle,
                           static_cast<unsigned short>(attachBlock.size()), attachBlock.constData())) {
        result.findings.append(firebirdStatusText(status));
        return result;
    }

    QByteArray startBlock;
    startBlock += char(isc_action_svc_repair);
    appendLongItem(startBlock, isc_spb_dbname, location.path.toUtf8());
    // Validate every page, record and blob ("full"); "check" leaves the
    // file untouched.
    appendNumberItem(startBlock, isc_spb_options,
                     isc_spb_rpr_validate_db | isc_spb_rpr_check_db | isc_spb_rpr_full);
    // The validation's summary may come as the status of the start or of
    // the last query. It is no damage only when what it counts are
    // warnings; any other status is damage or a failure to validate.
    const auto onlyWarningsInStatus = [&result, &status] {
        QString text = firebirdStatusText(status);
        result.findings.append(text);
        if (!text.contains(QLatin1String("Summary of validation errors"), Qt::CaseInsensitive))
            return false;
        text.remove(QLatin1String("Summary of validation errors"), Qt::CaseInsensitive);
        return text.contains(QLatin1String("warning"), Qt::CaseInsensitive) &&
               !text.contains(QLatin1String("error"), Qt::CaseInsensitive);
    };
    if (isc_service_start(status, &service.handle, nullptr, static_cast<unsigned short>(startBlock.size()),
                          startBlock.constData())) {
        if (onlyWarningsInStatus())
            result.outcome = DatabaseValidation::Outcome::Sound;
        return result;
    }

    // The validation reports only what it found: a sound file gives no
    // output at all. Its errors (the file cannot be attached, a page of the
    // wrong kind) end the output with the status of the query.
    const char request[] = {isc_info_svc_line};
    char buffer[4096];
    for (;;) {
        if (isc_service_query(status, &service.handle, nullptr, 0, nullptr, sizeof request, request,
                              sizeof buffer, buffer)) {
            if (onlyWarningsInStatus())
                result.outcome = DatabaseValidation::Outcome::Sound;
            return result;
        }
        const char* item = buffer;
        if (*item != isc_info_svc_line)
            break;
        ++item;
        const int length = int(isc_vax_integer(item, 2));
        item += 2;
        if (length == 0)
            break;
        const QString line = QString::fromUtf8(item, length).trimmed();
        if (!line.isEmpty())
            result.findings.append(line);
    }
    const bool damaged = validationFindsDamage(result.findings);
    result.outcome = damaged ? DatabaseValidation::Outcome::Damaged : DatabaseValidation::Outcome::Sound;
    return result;
}

// A summary heading that came without any of its counts: what the engine
// found was not read.
bool onlyTheSummaryHeading(const DatabaseValidation& validation) {
    return validation.findings.size() == 1 &&
           validation.findings.first().trimmed().compare(QLatin1String("Summary of validation errors"),
                                                         Qt::CaseInsensitive) == 0;
}

} // namespace

DatabaseValidation validateFirebirdDatabase(const FirebirdLocation& location) {
    // Now and then, right after a process using the database engine was
    // killed, the summary arrives without its counts: 8 back-ups of 106
    // after a kill on a busy machine were refused with the heading alone,
    // while the databases they copied, validated again, reported one page
    // warning each. Such a report says nothing either way, so the file is
    // validated again; only a repeated bare summary counts as damage.
    DatabaseValidation result = validateOnce(location);
    for (int attempt = 1; attempt < 3 && !result.sound() && onlyTheSummaryHeading(result); ++attempt)
        result = validateOnce(location);
    return result;
}

} // namespace tesmarin
