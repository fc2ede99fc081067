// Boost.JSON and, where its headers still carry them, Boost.URL compiled into the fuzz targets
// from their sources, so the parsers the codecs lean on run under the same sanitizers and
// coverage as our own code.
#include <boost/json/src.hpp>
#ifdef ZOVAN_FUZZ_BOOST_URL_SOURCES
#include <boost/url/src.hpp>
#endif
