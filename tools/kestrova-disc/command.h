#pragma once
// The subcommands of kestrova-disc, each defined beside the part of the kit it drives. One takes the
// arguments after its name and returns the exit status; errors are thrown as Exception (exit status
// 1) or ECommandError. The table of names, usages and summaries is the tool's main(), which checks
// the arguments against the usage first and hands them on with the options first (--NAME VALUE).
#include "platform/errors/exception.h"

#include <QStringList>

// An error with its own exit status: 2 for a wrong call, or for `check` a disc it cannot read.
class ECommandError : public Exception {
public:
    ECommandError(int status, QString message) : Exception(std::move(message)), FStatus(status) {}
    int Status() const { return FStatus; }

private:
    int FStatus;
};

// The sample disc's sources: installed beside the tool (share/kestrova/examples/sample), else the
// source tree's content/.
QString SampleSourceDir();

int BuildCommand(const QStringList& args);       // disc/build.cpp
int CheckCommand(const QStringList& args);       // disc/check.cpp
int ExtractCommand(const QStringList& args);     // disc/extract.cpp
int CatalogueCommand(const QStringList& args);   // catalogue/catalogue.cpp
int FilterCommand(const QStringList& args);      // catalogue/catalogue.cpp
int PicturesCommand(const QStringList& args);    // kestrova-disc/cmd_pictures.cpp
int PictureCommand(const QStringList& args);     // kestrova-disc/cmd_pictures.cpp
int ArtCommand(const QStringList& args);         // art/artcommand.cpp
int BannerCommand(const QStringList& args);      // banner/viewerbanner.cpp
int MusicCommand(const QStringList& args);       // midi/musiccommand.cpp
int TransitionsCommand(const QStringList& args); // transitions/contactsheet.cpp
int IconCommand(const QStringList& args);        // icon/programicon.cpp
int ZimCommand(const QStringList& args);         // zim/zimedition.cpp
