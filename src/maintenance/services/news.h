// The news check at start-up (CHECKQVNACHRICHTEN): the news file
// QVNachrichten.inf from https://<update host>/updates/qvnachrichten/,
// signed like every file of the update server, is compared by its ID with
// the ID the school acknowledged (section QVNachrichten of the shared
// QVPW_HS.INI); when they differ the newest message and the three before it
// are shown. The ID is written, and the maker's news page opened, only when
// the user asks for the news page.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace maintenance {

struct NewsFile {
    qint64 id = 0;
    QString datum[4];
    QString thema[4];
};

struct NewsServices {
    QString updateFolder;  // where QVNachrichten.inf lands
    QString sharedIni;     // the data folder's QVPW_HS.INI
    // Connects to the news server; false when it cannot be reached.
    std::function<bool()> connect;
    // Downloads the (verified) news file to local over that connection;
    // false when it could not.
    std::function<bool(const QString &local)> fetch;
    // Shows the dialog; 1 when the user asked for the news page.
    std::function<int(const NewsFile &)> showDialog;
    std::function<bool(const QUrl &)> openUrl;
    QString newsPage;  // the maker's news page ("" when not configured)
};

// False when the server cannot be reached or nothing could be fetched; true
// otherwise. An unreachable server leaves the news file of an earlier check
// as it is; once the server is reached, the old file goes before the
// download, so that a failed download can never show old news.
bool CHECKQVNACHRICHTEN(const NewsServices &services);

// The news folder's address on the update host ("" without a host).
QString newsAddress();
// [Installation] NachrichtenSeite and NachrichtenKategorie as https addresses.
QString newsPageAddress();
QString newsCategoryAddress();
QString noAddressText();

} // namespace maintenance
