#include "documentopener.h"

#include <QProcess>

namespace {

class DesktopOpener final : public DocumentOpener {
public:
    bool open(const QString &path) override
    {
        return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
    }
};

DocumentOpener *&installed()
{
    static DocumentOpener *opener = nullptr;
    return opener;
}

} // namespace

DocumentOpener &DocumentOpener::current()
{
    static DesktopOpener desktop;
    return installed() ? *installed() : desktop;
}

void DocumentOpener::install(DocumentOpener *opener)
{
    installed() = opener;
}
