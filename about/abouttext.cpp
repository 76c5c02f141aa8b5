#include "about/abouttext.h"

QStringList AboutLines()
{
    return {
        QStringLiteral("Written in C++ with Qt %1 for Linux desktops.").arg(QLatin1String(qVersion())),
        QStringLiteral("I hope to try to revise this program based on user suggestions."),
        QStringLiteral("I made this program for a simplified, free Role Playing Game, called"),
        QStringLiteral("Zarnith (available at https://zarnith.example.org/), that"),
        QStringLiteral("I made for people that can't afford the expensive RPG games"),
        QStringLiteral("currently on the market."),
        QStringLiteral("If you like this program, distribute freely.  If not, email me at"),
        QStringLiteral("kestrum@example.org."),
    };
}
