// SERVIDORES.cfg: any bytes read as server locations.
#include "access/servidores.h"
#include "qtfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray contenido =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lista = leerServidores(contenido);
    // One location per line end; no location holds a line end.
    FUZZ_CHECK(lista.size() <= contenido.count('\r') + contenido.count('\n'));
    FUZZ_CHECK(lista.size() <= kMaximoServidores);
    for (const QString& servidor : lista)
        FUZZ_CHECK(!servidor.contains(QLatin1Char('\r')) && !servidor.contains(QLatin1Char('\n')));
    return 0;
}
