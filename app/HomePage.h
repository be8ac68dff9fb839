#pragma once

#include <QString>

class TkvPrjInfo;

// Opens a web address or file in the desktop's application for it. "" returns 0 and
// starts nothing; otherwise 1 when the desktop accepted the request, 0 when not.
int OpenUrl(const QString &s);

// OpenUrl of the home page the settings name.
int GoHomePage(const TkvPrjInfo &prjInfo);
