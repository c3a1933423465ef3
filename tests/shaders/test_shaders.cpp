// Shaders and shader programs against the real GL driver (Mesa).
#include <GL/glew.h>

#include <QGLWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "shaders/Exception.h"
#include "shaders/FragmentShader.h"
#include "shaders/ShaderProgram.h"
#include "shaders/VertexShader.h"

namespace {

// Neither plain source has a #version line, so both compile as GLSL 1.10, where ftransform and
// gl_FragColor are available.
const char *const plainVertexSource =
    "void main()\n{\n    gl_Position = ftransform();\n}\n";
// The uniform feeds the output colour, which keeps it active after linking. uniformLocations
// relies on that, since an unused uniform may be dropped and then has no location.
const char *const plainFragmentSource =
    "uniform float brightness;\nvoid main()\n{\n    gl_FragColor = vec4(brightness);\n}\n";

// Records the shader objects the code under test creates and deletes, by
// wrapping GLEW's entry points; optionally makes every delete fail with a
// real GL error.
struct ShaderObjectLog
{
    // The state is static because GL entry points are plain functions with no place for an object
    // pointer. It outlives the log, so each new log has to reset it.
    static std::vector<GLhandleARB> created;
    static std::vector<GLhandleARB> deleted;
    static int links;
    static bool failDeletes;

    // The entry points saved by the constructor, which the wrappers call on to. Two logs must not
    // be alive at once: the second would save the wrappers as the real functions, and create would
    // then call itself without end.
    static PFNGLCREATESHADEROBJECTARBPROC realCreate;
    static PFNGLDELETEOBJECTARBPROC realDelete;
    static PFNGLLINKPROGRAMARBPROC realLink;

    // GLAPIENTRY gives the wrapper the calling convention of the GLEW pointer it replaces.
    static GLhandleARB GLAPIENTRY create(GLenum kind)
    {
        const GLhandleARB handle = realCreate(kind);
        created.push_back(handle);
        return handle;
    }
    // Logs the handle the caller asked for, even when failDeletes sends another name to the
    // driver. In that case the object stays alive and the test has to delete it itself.
    static void GLAPIENTRY remove(GLhandleARB handle)
    {
        deleted.push_back(handle);
        // Deleting a name that was never created sets GL_INVALID_VALUE.
        realDelete(failDeletes ? GLhandleARB(0x7ffffff0) : handle);
    }
    static void GLAPIENTRY link(GLhandleARB program)
    {
        ++links;
        realLink(program);
    }

    // Needs a finished glewInit, which fills the pointers saved here. They are saved before being
    // replaced, and deletes of objects made before the log existed are recorded too.
    ShaderObjectLog()
    {
        created.clear();
        deleted.clear();
        links = 0;
        failDeletes = false;
        realCreate = __glewCreateShaderObjectARB;
        realDelete = __glewDeleteObjectARB;
        realLink = __glewLinkProgramARB;
        __glewCreateShaderObjectARB = create;
        __glewDeleteObjectARB = remove;
        __glewLinkProgramARB = link;
    }
    // Puts the driver's functions back. As a destructor it also runs when a failed QVERIFY or
    // QCOMPARE returns early from a test, so later tests don't go through the wrappers.
    ~ShaderObjectLog()
    {
        __glewCreateShaderObjectARB = realCreate;
        __glewDeleteObjectARB = realDelete;
        __glewLinkProgramARB = realLink;
    }
};
std::vector<GLhandleARB> ShaderObjectLog::created;
std::vector<GLhandleARB> ShaderObjectLog::deleted;
int ShaderObjectLog::links = 0;
bool ShaderObjectLog::failDeletes = false;
PFNGLCREATESHADEROBJECTARBPROC ShaderObjectLog::realCreate = nullptr;
PFNGLDELETEOBJECTARBPROC ShaderObjectLog::realDelete = nullptr;
PFNGLLINKPROGRAMARBPROC ShaderObjectLog::realLink = nullptr;

// What the driver itself says about a source, compiled directly.
std::string driverCompileLog(GLenum kind, const std::string &source)
{
    // Uses the core entry points, not the wrapped ARB ones, so this helper shader never shows up
    // in a ShaderObjectLog.
    const GLuint shader = glCreateShader(kind);
    const char *text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint length = 0;
    // The reported length counts the closing null, while written does not. A log of 10 characters
    // gives length 11 and written 10, and the resize below drops the extra byte. With length 0
    // nothing is fetched and the result is empty.
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(std::size_t(std::max(length, 0)), '\0');
    GLsizei written = 0;
    if (length > 0)
        glGetShaderInfoLog(shader, length, &written, &log[0]);
    log.resize(std::size_t(written));
    glDeleteShader(shader);
    return log;
}

std::string shaderSource(GLhandleARB handle)
{
    GLint length = 0;
    glGetObjectParameterivARB(handle, GL_OBJECT_SHADER_SOURCE_LENGTH_ARB, &length);
    // At least one character is reserved so that &source[0] points at real storage even when the
    // driver reports length 0.
    std::string source(std::size_t(std::max(length, 1)), '\0');
    GLsizei written = 0;
    glGetShaderSourceARB(handle, length, &written, &source[0]);
    source.resize(std::size_t(written));
    return source;
}

int attachedObjectCount(GLhandleARB program)
{
    // Starts at -1, so a query that fails and writes nothing can't pass for a real count, not even
    // zero.
    GLint count = -1;
    glGetObjectParameterivARB(program, GL_OBJECT_ATTACHED_OBJECTS_ARB, &count);
    return count;
}

enum ShaderKind { Vertex, Fragment };

} // namespace

// Lets QTest store a ShaderKind in a data column and QFETCH read it back. The macro specialises a
// Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(ShaderKind)

class ShaderTest : public QObject
{
    Q_OBJECT

private:
    // Owns the GL context that the test functions share. Shader and program handles mean something
    // only while it is current.
    std::unique_ptr<QGLWidget> glWidget;
    QTemporaryDir directory;

    // Writes a source file into the test's folder and returns its path.
    std::string writeSource(const QString &name, const QByteArray &content)
    {
        // Opening with WriteOnly empties an existing file, so a name can be reused. The QFile is
        // closed and flushed by its destructor on return, before the caller hands the path to a
        // shader. An empty string means the file could not be opened.
        QFile file(directory.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return std::string();
        file.write(content);
        return file.fileName().toStdString();
    }

    std::string vertexFile() { return writeSource("plain_vert.glsl", plainVertexSource); }
    std::string fragmentFile() { return writeSource("plain_frag.glsl", plainFragmentSource); }

private slots:
    // The order matters: glewInit looks up entry points through the current context, so the widget
    // must be shown and made current first. A failure here makes QTest skip the test functions.
    void initTestCase()
    {
        QVERIFY(directory.isValid());
        glWidget.reset(new QGLWidget);
        glWidget->resize(64, 64);
        glWidget->show();
        QVERIFY(QTest::qWaitForWindowExposed(glWidget.get()));
        glWidget->makeCurrent();
        QCOMPARE(glewInit(), GLenum(GLEW_OK));
        // missingExtensions later clears these flags one at a time, which proves something only if
        // the driver set them to begin with.
        QVERIFY(GLEW_ARB_shader_objects && GLEW_ARB_vertex_shader && GLEW_ARB_fragment_shader);
    }

    void init()
    {
        glWidget->makeCurrent();
        // One call may return just one of several pending errors, hence the loop. An error left by
        // an earlier test would otherwise be blamed on the first GL check of the next one.
        while (glGetError() != GL_NO_ERROR) {
        }
    }

    void exceptionFormatsLikePrintf()
    {
        const Exception exception("Unable to load '%s' (%d)", "a.glsl", 7);
        QCOMPARE(exception.message(), std::string("Unable to load 'a.glsl' (7)"));
        std::ostringstream stream;
        stream << exception;
        QCOMPARE(stream.str(), exception.message());

        // A null format has to give an empty message, not be handed to the formatter.
        const char *noFormat = nullptr;
        QCOMPARE(Exception(noFormat).message(), std::string());
    }

    void exceptionShortensHugeMessages()
    {
        // Must stay longer than Exception::bufferSize, or nothing is cut and the size check below
        // fails.
        const std::string log(200000, 'x');
        const Exception exception("Error compiling shader '%s'\n\n%s", "big.glsl", log.c_str());
        const std::string head = "Error compiling shader 'big.glsl'\n\n";
        // The text fills the buffer except for the closing null.
        QCOMPARE(exception.message().size(), std::size_t(Exception::bufferSize - 1));
        QCOMPARE(exception.message().substr(0, head.size()), head);
        // Nothing but x follows the head, so the cut leaves no marker or stray byte at the end.
        QCOMPARE(exception.message().find_first_not_of('x', head.size()), std::string::npos);

        // A copy carries the same text.
        const Exception copy = exception;
        QCOMPARE(copy.message(), exception.message());
    }

    void failures_data()
    {
        QTest::addColumn<ShaderKind>("kind");
        QTest::addColumn<QString>("name");            // as passed; created in the test folder when content is set
        QTest::addColumn<bool>("create");
        QTest::addColumn<QByteArray>("content");

        // Rows without create pass the name on as it stands, so it is looked up from the working
        // directory and must not exist there.
        QTest::newRow("missing file, relative name") << Vertex << "no/such/dir/glyphs_vert.glsl"
                                                   << false << QByteArray();
        QTest::newRow("missing fragment file") << Fragment << "colorcoding_frag.glsl.missing"
                                             << false << QByteArray();
        QTest::newRow("vertex syntax error") << Vertex << "broken_vert.glsl" << true
                                           << QByteArray("void main()\n{\n    gl_Position = ;\n}\n");
        // This source lacks a final line feed, so the row also covers the one added before
        // compiling.
        QTest::newRow("fragment undeclared name") << Fragment << "broken_frag.glsl" << true
                                                << QByteArray("void main()\n{\n    gl_FragColor = colour;\n}");
    }

    void failures()
    {
        QFETCH(ShaderKind, kind);
        QFETCH(QString, name);
        QFETCH(bool, create);
        QFETCH(QByteArray, content);

        std::string fileName = name.toStdString();
        std::string expected = "Unable to load '" + fileName + "'";
        if (create) {
            fileName = writeSource(name, content);
            // The driver's log follows the head line after two line feeds.
            std::string source = content.toStdString();
            // back() needs a non-empty source, so every row with create set must have content.
            if (source.back() != '\n')
                source += '\n';
            // The expected log is asked from the driver at run time, because its wording differs
            // between drivers and releases.
            const std::string log = driverCompileLog(
                kind == Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, source);
            QVERIFY(!log.empty());
            expected = "Error compiling shader '" + fileName + "'\n\n" + log;
        }

        ShaderObjectLog objects;
        try {
            if (kind == Vertex)
                VertexShader shader(fileName);
            else
                FragmentShader shader(fileName);
            // QFAIL returns from the test function and throws nothing, so the handler below can't
            // swallow it.
            QFAIL("no Exception raised");
        } catch (const Exception &exception) {
            QCOMPARE(exception.message(), expected);
        }
        // The object made for the failed shader is deleted again, once.
        QCOMPARE(int(objects.created.size()), 1);
        // Comparing the whole lists checks the handle and the count together: a second delete of
        // the same object would make deleted longer.
        QCOMPARE(objects.deleted, objects.created);
        QVERIFY(!glIsShader(objects.created.front()));
    }

    void failedDeleteWhileUnwindingKeepsFirstMessage()
    {
        ShaderObjectLog objects;
        // The constructor throws because the file is missing, and the cleanup delete then fails as
        // well. The load message has to arrive: an exception leaving a destructor during unwinding
        // would end the program.
        ShaderObjectLog::failDeletes = true;
        try {
            VertexShader shader("missing_vert.glsl");
            QFAIL("no Exception raised");
        } catch (const Exception &exception) {
            QCOMPARE(exception.message(), std::string("Unable to load 'missing_vert.glsl'"));
        }
        QCOMPARE(int(objects.deleted.size()), 1);
        ShaderObjectLog::failDeletes = false;
        // The redirected delete left the shader object alive. Calling realDelete directly frees it
        // without adding to the log.
        ShaderObjectLog::realDelete(objects.created.front());
    }

    void missingExtensions_data()
    {
        QTest::addColumn<ShaderKind>("kind");
        QTest::addColumn<int>("missing");     // 0 shader objects, 1 fragment shader, 2 vertex shader
        QTest::addColumn<QString>("message");
        QTest::newRow("shader objects") << Fragment << 0 << "GL_ARB_shader_objects is not supported";
        // This row and the next pair a shader kind with the other kind's extension, so checking
        // just the shader's own extension is not enough to pass.
        QTest::newRow("fragment shader, vertex kind") << Vertex << 1 << "GL_ARB_fragment_shader is not supported";
        QTest::newRow("vertex shader, fragment kind") << Fragment << 2 << "GL_ARB_vertex_shader is not supported";
    }

    void missingExtensions()
    {
        QFETCH(ShaderKind, kind);
        QFETCH(int, missing);
        QFETCH(QString, message);
        // The order has to match the numbers in the "missing" column. These are the variables
        // behind GLEW's GLEW_ARB_ macros, so clearing one makes the extension look absent.
        GLboolean *flags[] = { &__GLEW_ARB_shader_objects, &__GLEW_ARB_fragment_shader,
                               &__GLEW_ARB_vertex_shader };
        const std::string fileName = kind == Vertex ? vertexFile() : fragmentFile();

        ShaderObjectLog objects;
        const GLboolean saved = *flags[missing];
        *flags[missing] = GL_FALSE;
        // Stays null if nothing is thrown, which then fails the comparison with the message.
        QString raised;
        try {
            if (kind == Vertex)
                VertexShader shader(fileName);
            else
                FragmentShader shader(fileName);
        } catch (const Exception &exception) {
            raised = QString::fromStdString(exception.message());
        }
        *flags[missing] = saved;
        // Compared after the flag is restored, because a failing QCOMPARE returns at once and
        // would leave the extension switched off for later tests.
        QCOMPARE(raised, message);
        // The extension check has to come before the shader object is made.
        QVERIFY(objects.created.empty());
    }

    void sourceWithoutFinalLineFeedCompiles()
    {
        // A directive on the last line needs its line end to be understood.
        const QByteArray content = "#version 110\nvoid main()\n{\n    gl_Position = ftransform();\n}\n#define LAST 1";
        const VertexShader shader(writeSource("no_final_line_feed.glsl", content));
        QVERIFY(shader.handle() != 0);
        // Reads the source back from the driver: exactly one line feed was added and nothing else
        // changed.
        QCOMPARE(shaderSource(shader.handle()), content.toStdString() + "\n");
        GLint compiled = 0;
        glGetObjectParameterivARB(shader.handle(), GL_OBJECT_COMPILE_STATUS_ARB, &compiled);
        QCOMPARE(compiled, 1);
    }

    void programLinksAndBinds()
    {
        const VertexShader vertex(vertexFile());
        const FragmentShader fragment(fragmentFile());
        // Made after the two shaders, so it records what the program does and nothing of their
        // creation.
        ShaderObjectLog objects;
        ShaderProgram program(vertex, fragment);
        QVERIFY(program.handle() != 0);
        // Linked after each attach: the vertex shader alone, then both.
        QCOMPARE(objects.links, 2);
        QCOMPARE(attachedObjectCount(program.handle()), 2);
        GLint linked = 0;
        glGetObjectParameterivARB(program.handle(), GL_OBJECT_LINK_STATUS_ARB, &linked);
        QCOMPARE(linked, 1);

        program.bind();
        QCOMPARE(glGetHandleARB(GL_PROGRAM_OBJECT_ARB), program.handle());
        program.release();
        QCOMPARE(glGetHandleARB(GL_PROGRAM_OBJECT_ARB), GLhandleARB(0));
    }

    void attachingTheSameShaderTwiceCountsOnce()
    {
        const VertexShader vertex(vertexFile());
        const FragmentShader fragment(fragmentFile());
        {
            ShaderObjectLog objects;
            ShaderProgram program(vertex, fragment);
            const int linksAfterConstruction = objects.links;
            // Another C++ object for the same GL shader. Attaching it must be recognised by its
            // handle and cause no new link.
            const VertexShader vertexCopy = vertex;
            program.attach(vertexCopy);
            QCOMPARE(objects.links, linksAfterConstruction);
            QCOMPARE(int(program.attachedShaders().size()), 2);
            QCOMPARE(attachedObjectCount(program.handle()), 2);
            QCOMPARE(Shader::attachCount(vertex.handle()), 1);
        }
        {
            // The same shader as both halves: attached, counted and linked once.
            const VertexShader lone(vertexFile());
            // The log of the first block is gone by now, so this one saves the driver's functions
            // and not the wrappers.
            ShaderObjectLog objects;
            ShaderProgram single(lone, lone);
            QCOMPARE(objects.links, 1);
            QCOMPARE(int(single.attachedShaders().size()), 1);
            QCOMPARE(attachedObjectCount(single.handle()), 1);
            QCOMPARE(Shader::attachCount(lone.handle()), 1);
        }
    }

    void attachedShaderOutlivesItsCopies()
    {
        const std::string vertexName = vertexFile();
        const std::string fragmentName = fragmentFile();

        // Control: a shader no program holds is deleted by deleteObject.
        VertexShader unattached(vertexName);
        const GLhandleARB unattachedHandle = unattached.handle();
        unattached.deleteObject();
        QCOMPARE(unattached.handle(), GLhandleARB(0));
        QVERIFY(!glIsShader(unattachedHandle));

        std::unique_ptr<ShaderProgram> program;
        GLhandleARB vertexHandle = 0;
        {
            VertexShader vertex(vertexName);
            const FragmentShader fragment(fragmentName);
            vertexHandle = vertex.handle();
            program.reset(new ShaderProgram(vertex, fragment));
            // The copy is a plain Shader, so the attach count has to work through the base class
            // and the handle.
            Shader copy = vertex;
            copy.deleteObject();
            vertex.deleteObject();
            // Both deleteObject calls must leave the GL object alone, because the program has it
            // attached.
            QVERIFY(glIsShader(vertexHandle));
        }   // both originals destroyed here
        QVERIFY(glIsShader(vertexHandle));
        program.reset();    // its attached copies go too
        QVERIFY(glIsShader(vertexHandle));
        // The count is kept per handle and stays at 1 after the program is destroyed, which is why
        // the object still exists. Lowering it on destruction would change what this test expects.
        QCOMPARE(Shader::attachCount(vertexHandle), 1);
    }

    void uniformLocations()
    {
        // With parentheses this line would declare a function. The temporary shaders die at its
        // end, so the program has to work from its own attached copies.
        ShaderProgram program{VertexShader(vertexFile()), FragmentShader(fragmentFile())};
        QVERIFY(program.uniformLocation("brightness") >= 0);
        // An unknown name gives -1 and no exception.
        QCOMPARE(program.uniformLocation("arrowScaling"), GLint(-1));
    }

    void linkFailureCarriesTheLog()
    {
        const VertexShader vertex(vertexFile());
        // shade is declared but has no body, so the shader compiles and the error appears only at
        // link time.
        const FragmentShader undefinedCall(writeSource("undefined_call_frag.glsl",
            "vec4 shade();\nvoid main()\n{\n    gl_FragColor = shade();\n}\n"));
        try {
            ShaderProgram program(vertex, undefinedCall);
            QFAIL("no Exception raised");
        } catch (const Exception &exception) {
            const std::string head = "Error linking program\n\n";
            QCOMPARE(exception.message().substr(0, head.size()), head);
            // The driver's wording is not compared, only that some text follows the head.
            QVERIFY(exception.message().size() > head.size());
        }
        // The shaders attached before the failure keep their objects.
        QCOMPARE(Shader::attachCount(vertex.handle()), 1);
        QCOMPARE(Shader::attachCount(undefinedCall.handle()), 1);
    }

    void glErrorsAreDescribed()
    {
        ShaderProgram program{VertexShader(vertexFile()), FragmentShader(fragmentFile())};
        // GL keeps an error until glGetError reads it, so the check inside bind finds this one and
        // reports it as its own.
        glEnable(GLenum(0xDEAD));   // leaves GL_INVALID_ENUM for the next check
        try {
            program.bind();
            QFAIL("no Exception raised");
        } catch (const Exception &exception) {
            const std::string text = reinterpret_cast<const char *>(gluErrorString(GL_INVALID_ENUM));
            QCOMPARE(exception.message(), "Error binding program (" + text + ")");
        }
    }
};

// Supplies a main with the QApplication that QGLWidget needs. The moc include follows because a
// Q_OBJECT class defined in a source file needs its generated code in the same unit.
QTEST_MAIN(ShaderTest)
#include "test_shaders.moc"
