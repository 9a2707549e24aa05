// impresoras.cfg: any bytes read as printer definitions; what is read and
// written back (every row ticked) reads again the same.
#include "config/impresorascfg.h"
#include "qtfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray contenido =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<config::ImpresoraDefinida> filas = config::leerDefiniciones(contenido);
    FUZZ_CHECK(config::leerCodigos(contenido).size() == filas.size());
    for (config::ImpresoraDefinida& fila : filas)
        fila.marcada = true;
    const QByteArray escrito = config::escribirDefiniciones(filas);
    FUZZ_CHECK(config::leerDefiniciones(escrito) == filas);
    return 0;
}
