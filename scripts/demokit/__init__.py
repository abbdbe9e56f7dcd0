"""Pieces shared by the demo and the end-to-end runs: demo keys and certificates, demo
products, the local HTTPS server and the sandbox the program runs in."""
