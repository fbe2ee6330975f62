// A test may connect as it likes.
void Watch(Form* f)
{
    QObject::connect(f->save, &QPushButton::clicked, [] {});
}
