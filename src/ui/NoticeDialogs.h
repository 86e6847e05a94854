#pragma once

#include <QDialog>
#include <functional>

namespace tesmarin {

// "警告": the manual master-update reminder, with the installer's download
// address (PARAM/INSTALLERURL) that opens in the browser.
class MasterUpdateReminderDialog : public QDialog {
    Q_OBJECT
public:
    // openUrl: how the address is opened (the desktop's browser by default).
    explicit MasterUpdateReminderDialog(QWidget* parent = nullptr,
                                        std::function<bool(const QString&)> openUrl = {});
    static void run(QWidget* parent = nullptr);
    void openAddress(const QString& address);
    static QString downloadAddress();

private:
    std::function<bool(const QString&)> m_openUrl;
};

// "メッセージ": two centred lines and OK. Line 2 is empty, "コード：" + code,
// or "エラーコード：" + code when the code begins with "E".
class NoticeDialog : public QDialog {
    Q_OBJECT
public:
    NoticeDialog(const QString& text, const QString& code, QWidget* parent = nullptr);
    static void run(const QString& text, const QString& code, QWidget* parent = nullptr);
    static QString secondLine(const QString& code);
};

} // namespace tesmarin
