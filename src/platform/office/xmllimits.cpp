/*
 * Measures how deeply an XML text is nested with a streaming reader that builds no tree, stopping
 * at the first element beyond the bound.
 */
#include "platform/office/xmllimits.h"

#include <QXmlStreamReader>

namespace office {

bool xmlDepthWithin(const QByteArray &xml, int maxDepth)
{
    QXmlStreamReader reader(xml);
    // Only nesting matters here; without namespace processing an undeclared prefix does not end
    // the scan early.
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > maxDepth)
                return false;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::DTD:
            // The caller refuses a DTD; no entity is expanded meanwhile.
            return true;
        default:
            break;
        }
    }
    return true;
}

} // namespace office
