// FPCRYPT: a keyed text cipher that nothing in the program calls and that
// no stored data uses. A text and a key text in, a text of the same length
// out; applied twice with the same key it gives the text back. Each UTF-16
// unit is combined with a key stream (BLAKE2b of the key and a block
// counter), so equal texts under equal keys give equal results: it hides a
// text from a casual look, it is no protection of stored data (that is
// fileencryption.h).
#pragma once

#include <QString>

QString FPCRYPT(const QString &text, const QString &key);
