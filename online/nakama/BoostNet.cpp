// The compiled parts of Boost.Asio (with its TLS) and Boost.Beast, built once here instead of
// in every file that uses them (the client's and the test server's): their Beast files are the
// slowest of the whole build.
#include <boost/asio/impl/src.hpp>
#include <boost/asio/ssl/impl/src.hpp>
#include <boost/beast/src.hpp>
