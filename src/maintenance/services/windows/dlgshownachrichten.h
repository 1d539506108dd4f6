// DLGSHOWNACHRICHTEN "QV-Nachrichten": the newest message and the three
// before it, as plain text (the texts come from the server and are never
// read as markup). Result 1 after "Benachrichtung gleich anzeigen", 2 after
// "Schließen".
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class DLGSHOWNACHRICHTEN_VO;
}
namespace maintenance {
struct NewsFile;
}

class DLGSHOWNACHRICHTEN : public QDialog {
    Q_OBJECT
public:
    explicit DLGSHOWNACHRICHTEN(QWidget *owner = nullptr);
    ~DLGSHOWNACHRICHTEN() override;
    void setDATUM(int i, const QString &text);
    void setTEXT(int i, const QString &text);
    void show(const maintenance::NewsFile &news);

private:
    std::unique_ptr<Ui::DLGSHOWNACHRICHTEN_VO> mUi;
};
