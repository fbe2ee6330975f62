// The slot check's sample: two connections it must name, one it must pass.
void Wire(Form* f)
{
    connect(f->save, &QPushButton::clicked, f, [f] { f->save(); });
    QObject::connect(f->close, &QPushButton::clicked, f, &Form::close);
    ui::Connect(f->help, &QPushButton::clicked, f, [] { ShowHelp(); });
    disconnect(f->save, nullptr, f, nullptr);
}
