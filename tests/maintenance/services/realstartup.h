// The start-up of a workstation as the program runs it, without windows:
// the sequence of startup::run with the real steps that touch the data
// folder (path keys, the recovery of a restore, the folder tree with its
// templates, the settings defaults, the user log, the check-in table and the
// check-in) and quiet stand-ins for login, shell and repairs. Used by the
// restore tests in this process and, as a second workstation, by
// restore_startup_helper.
#pragma once

#include "base/foldermodel.h"
#include "base/globalstore.h"
#include "base/settingsdefaults.h"
#include "app/startupsequence.h"
#include "base/startupsteps.h"
#include "data/schemaregistry.h"
#include "maintenance/services/restoreswap.h"
#include "platform/dbf/tablefile.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"
#include "settings/checkin.h"
#include "settings/userlog.h"

#include <QDir>

namespace realstartup {

class Services : public startup::Runtime, public startup::Folders, public startup::Migration,
                 public startup::ReleaseValues, public startup::UpdateHandOver, public startup::EnvironmentChecks,
                 public startup::Settings, public startup::Login, public startup::Users, public startup::Shell,
                 public startup::Repairs, public startup::Store {
public:
    startup::Services services() { return {this, this, this, this, this, this, this, this, this, this, this, this}; }

    void showSplash() override {}
    void setFormats() override {}
    void installErrorHandler() override {}
    void setDefaultDriver() override {}

    QString workstationUser() override { return QStringLiteral("PC07_anna"); }
    Result setUp(const QString &school, const QString &user) override
    {
        mSchool = school;
        mSteps = runPathSteps(school, user);
        return {mSteps.perUserRoot, mSteps.perUserFolder};
    }
    bool recoverData() override { return restoreswap::recoverBeforeStart(dataFolder()); }
    void buildTree() override { runFolderTree(mSchool, mSteps); }
    bool usable() override { return true; }

    bool pending(const QString &) override { return false; }
    bool run(const QString &) override { return true; }
    void generate() override {}
    bool handOver() override { return false; }
    bool singleInstance() override { return true; }
    bool diskSpace() override { return true; }

    void writeDefaults() override { runSettingsSteps(); }
    int checkUpdateSwitch() override { return 0; }
    int checkNewsSwitch() override { return 0; }
    std::optional<QString> login() override { return QStringLiteral("anna"); }

    void logStart(const QString &user) override { UserLog(dataFolder()).ZUTRITT(user); }
    void ensureCheckInTable() override
    {
        const QString data = dataFolder();
        if (!pathresolver::findExisting(pathresolver::resolveIn(data, QStringLiteral("QVHSUser.dbf"))))
            dbf::TableFile::create(QDir(data).filePath(QStringLiteral("QVHSUser.dbf")), data::qvhsSchema().structure());
    }
    void checkIn() override { CheckIn(dataFolder(), globalText(QStringLiteral("CUSERNAME"))).ANMELDUNG(); }

    void create() override {}
    void addToolbarImages() override {}
    void show() override {}
    void restore() override {}
    void send(const QString &) override {}
    void checkWordDbf(const QString &, const QString &) override {}
    void openPrintJob() override {}
    int exec() override { return 0; }

    void loadClassList() override {}
    void checkClassTable() override {}
    void checkManualEntry() override {}
    void checkSubstituteSubject() override {}
    void switchChecksOn() override {}
    void checkPrintList() override {}
    void checkClassIds() override {}

    void setUserFolder(const QString &) override {}
    void releaseAll() override {}

    static QString dataFolder() { return globalText(QStringLiteral("CDATPFAD")); }

private:
    QString mSchool;
    FolderSteps mSteps;
};

// Runs the start-up of school 001 with a fresh global value store.
inline startup::End run()
{
    AXITGLOBAL();
    Services services;
    const startup::End end = startup::run(services.services(), {}).end;
    AXITGLOBAL();
    return end;
}

} // namespace realstartup
