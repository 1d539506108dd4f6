// How wide a column must be for its heading to show whole.
#pragma once

class QHeaderView;

// Width of section of header that shows its heading text whole (every line
// of it), in the heading's font with the style's margins.
int headingWidth(const QHeaderView &header, int section);
