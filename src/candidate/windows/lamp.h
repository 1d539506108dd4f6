// LAMP: one lamp of a traffic light on the result page, drawn by us: a
// round lamp with a black rim, a white highlight at the upper left and a
// darker shade at the lower right. Its colour is "green", "yellow" or "red".
#pragma once

#include <QWidget>

class LAMP : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString colour READ colour WRITE setColour)
public:
    explicit LAMP(QWidget *parent = nullptr);

    QString colour() const { return mColour; }
    void setColour(const QString &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString mColour = QStringLiteral("green");
};
