#include "colorsets.h"

#include "ui/core/backgroundlayout.h"

unsigned colorRGB(const QColor &colour)
{
    return background::colorReference({colour.red(), colour.green(), colour.blue()});
}
