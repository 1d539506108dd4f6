/*
 * Shows the progress of a run that occupies the GUI thread, in one window that can be cancelled
 * and one that cannot. Calls that show a step or a text also run the pending events, which
 * repaints the windows, moves the animation and delivers a click on the cancel button. Cancelling
 * just sets a flag: UPDATE and UPDATETEXT return false from then on, and the caller has to leave
 * its loop and call ENDDIALOG to close the window.
 */
#include "ui/dlgprogress.h"

#include "ui/core/progresssteps.h"
#include "platform/system/userinterface.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// A small looping animation in place of the shell's file-copy animation.
class BusyAnimation : public QWidget {
public:
    // The timer fires only while events are processed, so during a run the dots move when the
    // caller next calls UPDATE or UPDATETEXT.
    explicit BusyAnimation(QWidget *parent) : QWidget(parent)
    {
        setMinimumSize(180, 40);
        mTimer.setInterval(120);
        connect(&mTimer, &QTimer::timeout, this, [this] {
            mPhase = (mPhase + 1) % 12;
            update();
        });
        mTimer.start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int n = 12;
        // One step more than there are dots leaves a margin on both sides; the minimum of 1 covers
        // a very narrow widget.
        const int step = std::max(1, width() / (n + 1));
        for (int i = 0; i < n; ++i) {
            // Adding n keeps the remainder from going negative. In phase 3 dot 3 gets alpha 40 and
            // dot 2 gets 40 + 215 * 11 / 12 = 237, so the brightest dot moves right by one with
            // each phase.
            const int alpha = 40 + 215 * ((i - mPhase + n) % n) / n;
            p.setBrush(QColor(30, 90, 180, alpha));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(step * (i + 1), height() / 2.0), 4, 4);
        }
    }

private:
    QTimer mTimer;
    int mPhase = 0;
};

DLGPROGRESS::DLGPROGRESS(QWidget *owner) : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Feedback"));
    setModal(false);
    mAnimation = new BusyAnimation(this);
    mFeedback = new QLabel(QStringLiteral("..."), this);
    mFeedback->setObjectName(QStringLiteral("TXTFEEDBACK"));
    mPercent = new QLabel(percentLabel(0), this);
    mPercent->setObjectName(QStringLiteral("TXTPERCENT"));
    mPercent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mBar = new QProgressBar(this);
    mBar->setObjectName(QStringLiteral("BARFEEDBACK"));
    mBar->setToolTip(QStringLiteral("Laufbalken 1-100%"));
    mBar->setTextVisible(false);
    // The range starts at 1 because progressPercent gives no less than that.
    mBar->setRange(1, 100);
    mBar->setValue(1);
    mCancel = new QPushButton(QStringLiteral("&Abbruch"), this);
    mCancel->setObjectName(QStringLiteral("PSHCANCEL"));
    mCancel->setToolTip(QStringLiteral("Abbruch des Prozesses [Esc]"));
    // Keeps Enter from pressing the cancel button by way of the dialog's default button.
    mCancel->setAutoDefault(false);
    connect(mCancel, &QPushButton::clicked, this, &DLGPROGRESS::PSHCANCEL);

    auto *grid = new QGridLayout(this);
    grid->addWidget(mAnimation, 0, 0, 1, 3);
    grid->addWidget(mFeedback, 1, 0);
    grid->addWidget(mPercent, 1, 1);
    grid->addWidget(mBar, 2, 0, 1, 2);
    grid->addWidget(mCancel, 2, 2);
    grid->setColumnStretch(0, 1);
}

void DLGPROGRESS::setCOUNT(unsigned count)
{
    mCount = count;
    if (count == 0)
        mBar->setRange(0, 0);  // busy: no percentage to show
    else
        mBar->setRange(1, 100);
}

void DLGPROGRESS::setCANCEL(bool allowed)
{
    if (!allowed)
        mCancel->setEnabled(false);
}

bool DLGPROGRESS::UPDATE(double n, const QString &message)
{
    // Runs before the flag is read at the end, so a click that was waiting makes this same call
    // return false.
    QCoreApplication::processEvents();
    // A null message keeps the text shown before; an empty one that is not null clears it.
    if (!message.isNull())
        mFeedback->setText(message);
    // With COUNT 0 there is no percentage, and the busy bar and the label are left alone.
    if (const auto p = progressPercent(n, mCount)) {
        mBar->setValue(*p);
        const int shown = mBar->value();
        // Saves setting the label again for the same percentage: with COUNT 1000, ten steps in a
        // row share one. The start value 0 lies outside the bar's range, so the first step counts
        // as a change.
        if (shown != mLastPercent) {
            mLastPercent = std::min(shown, 100);
            if (mShowPercent)
                mPercent->setText(percentLabel(shown));
        }
    }
    return !mCancelled;
}

bool DLGPROGRESS::UPDATETEXT(const QString &message)
{
    QCoreApplication::processEvents();
    mFeedback->setText(message);
    return !mCancelled;
}

void DLGPROGRESS::ENDDIALOG()
{
    if (mEnded)
        return;
    // Set before done, because closeEvent refuses to close the window until this flag is set.
    mEnded = true;
    done(99);
}

QString DLGPROGRESS::messageText() const { return mFeedback->text(); }
QString DLGPROGRESS::percentText() const { return mPercent->text(); }
int DLGPROGRESS::barValue() const { return mBar->value(); }

// Leaves out QDialog::reject, which would hide the window while the caller's loop is still
// running.
void DLGPROGRESS::reject() { mCancelled = true; }

void DLGPROGRESS::closeEvent(QCloseEvent *event)
{
    if (!mEnded) {
        // The run decides when the window goes; closing asks it to stop.
        mCancelled = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// ---------------------------------------------------------------------------

CALLPROGRESWIN::CALLPROGRESWIN(QWidget *owner, const QString &caption, const QString &message)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setModal(false);
    setWindowTitle(caption);
    mText = new QLabel(message, this);
    mText->setObjectName(QStringLiteral("THEFIXEDTEXT1"));
    mText->setAlignment(Qt::AlignCenter);
    mText->setWordWrap(true);
    mText->setMinimumSize(360, 50);
    mBar = new QProgressBar(this);
    mBar->setObjectName(QStringLiteral("PROGRESSBAR1"));
    mBar->setRange(0, 100);
    mBar->setValue(0);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mText);
    layout->addWidget(mBar);
}

// The type decides, not the content: a QVariant with the text "50" is no number here and sets 0.
// Fractions are cut off after clamping, so 45.9 gives 45 and 130 gives 100.
int CALLPROGRESWIN::setPERCENT(const QVariant &percent)
{
    int used = 0;
    const bool numeric = percent.typeId() == QMetaType::Int || percent.typeId() == QMetaType::Double ||
                         percent.typeId() == QMetaType::UInt || percent.typeId() == QMetaType::LongLong ||
                         percent.typeId() == QMetaType::Float;
    if (!numeric)
        UserInterface::current().warning(QStringLiteral("Fehler"), QStringLiteral("Percent := STRING , or what."));
    else
        used = static_cast<int>(std::clamp(percent.toDouble(), 0.0, 100.0));
    mBar->setValue(used);
    // The caller does not return to the event loop between steps, so the repaint has to happen
    // here.
    QCoreApplication::processEvents();
    return used;
}

QString CALLPROGRESWIN::setMESSAGE(const QVariant &message)
{
    QString used;
    // An invalid QVariant counts as no text too and ends in "No good".
    if (message.typeId() != QMetaType::QString) {
        UserInterface::current().warning(QStringLiteral("Fehler"), QStringLiteral("Message := INT , or what."));
        used = QStringLiteral("No good");
    } else {
        used = message.toString();
    }
    mText->setText(used);
    QCoreApplication::processEvents();
    return used;
}

int CALLPROGRESWIN::barValue() const { return mBar->value(); }
QString CALLPROGRESWIN::messageText() const { return mText->text(); }
