#!/bin/sh
# Usage: make_test_certificates.sh FOLDER — makes the certificates the TLS tests use, with P-256
# keys, into FOLDER:
#   ca.pem                      the test authority the tests trust
#   localhost.pem/.key          for localhost and 127.0.0.1, issued by ca.pem
#   expired.pem/.key            the same names, issued by ca.pem, valid only in January 2020
#   other-name.pem/.key         for mail.other-name.test, issued by ca.pem
#   idn.pem/.key                for xn--80a1acny.quillpost.test (почта.quillpost.test), by ca.pem
#   common-name-only.pem/.key   CN=localhost and no subjectAltName, issued by ca.pem
#   self-signed.pem/.key        for localhost and 127.0.0.1, issued by itself
#   untrusted.pem/.key          for localhost and 127.0.0.1, issued by an authority nobody trusts
set -eu
out=$1
mkdir -p "$out"
cd "$out"

key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1.key" 2>/dev/null; }

authority() {  # name, common name
    key "$1"
    openssl req -new -x509 -key "$1.key" -out "$1.pem" -days 3650 -subj "/O=Quillpost tests/CN=$2" \
        -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign
    mkdir -p "$1.db"
    : >"$1.db/index.txt"
    cat >"$1.cnf" <<CONF
[ca]
default_ca = issuer
[issuer]
database = $1.db/index.txt
new_certs_dir = $1.db
serial = $1.db/serial
certificate = $1.pem
private_key = $1.key
default_md = sha256
policy = any
copy_extensions = copy
unique_subject = no
[any]
organizationName = optional
commonName = supplied
CONF
    openssl rand -hex 8 >"$1.db/serial"
}

# name, issuer, names for subjectAltName (none when empty), common name, then dates for openssl ca
issue() {
    name=$1 issuer=$2 alt=$3 cn=$4
    shift 4
    key "$name"
    openssl req -new -key "$name.key" -out "$name.csr" -subj "/O=Quillpost tests/CN=$cn" \
        ${alt:+-addext "subjectAltName=$alt"} -addext extendedKeyUsage=serverAuth
    openssl ca -batch -notext -config "$issuer.cnf" -in "$name.csr" -out "$name.pem" "$@" 2>/dev/null
    rm "$name.csr"
}

here="DNS:localhost,IP:127.0.0.1"
authority ca "Quillpost Test CA"
authority other-ca "Nobody's CA"
issue localhost ca "$here" localhost -days 3650
issue expired ca "$here" localhost -startdate 20200101000000Z -enddate 20200102000000Z
issue other-name ca "DNS:mail.other-name.test" mail.other-name.test -days 3650
issue idn ca "DNS:xn--80a1acny.quillpost.test" xn--80a1acny.quillpost.test -days 3650
issue common-name-only ca "" localhost -days 3650
issue untrusted other-ca "$here" localhost -days 3650
key self-signed
openssl req -new -x509 -key self-signed.key -out self-signed.pem -days 3650 \
    -subj "/O=Quillpost tests/CN=localhost" -addext "subjectAltName=$here"
