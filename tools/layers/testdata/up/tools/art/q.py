def f():
    import p
    return p
