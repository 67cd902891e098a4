#pragma once

#include <QObject>
#include <QTemporaryDir>

class LocalFolderTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void foldersComeFirstThenTheFilesThatPass_data();
    void foldersComeFirstThenTheFilesThatPass();
    void aFileShowsItsSizeAndDay();
    void upStopsAtTheRoot();
    void startsInThePersonsFolder_data();
    void startsInThePersonsFolder();
    void aSavedNameStaysInTheFolder_data();
    void aSavedNameStaysInTheFolder();
    void aLargeFolderArrivesInOrderOffTheMainThread();
    void aNameThatIsNotUTF8IsListedButDoesNotOpen();
    void aReorderingNameIsShownWithoutItsControls();
    void aFolderThatCannotBeListedOrSearchedSaysSo_data();
    void aFolderThatCannotBeListedOrSearchedSaysSo();

private:
    QTemporaryDir m_home;
};
