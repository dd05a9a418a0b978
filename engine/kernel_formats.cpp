/*
 * Maps a kernel type number to the functions that read its parameter block, build the kernel and
 * write the block back. On loading, the values pass through ModelFileContents: the read function
 * fills it before a kernel exists and the create function builds from it later, so a refused head
 * leaves no kernel behind. On saving, the write function takes them from the live kernel. Blocks
 * carry no length or tag, so a read and write pair must agree on order and width, or the fields
 * after the block are misread.
 */
#include "kernel_formats.h"

#include <string>

#include "binary_io.h"
#include "kernel.h"
#include "model_file.h"
#include "user_kernel.h"

namespace {

// Each entry's functions are handed the kernel of its own type only, so
// the casts below cannot go wrong.

bool readNothing(ByteReader&, ModelFileContents*)
{
    return true;
}

void writeNothing(std::ostream&, Kernel&) {}

Kernel* createDot(SVM* svm, const ModelFileContents&)
{
    return new DotKernel(svm);
}

bool readPolynomial(ByteReader& in, ModelFileContents* model)
{
    // The chain reads in file order and stops at the first failure, so a degree out of range is
    // refused before scale is read. A full block takes 4 + 8 + 8 = 20 bytes.
    return in.readInt32(model->degree) && model->degree >= kMinPolynomialDegree &&
           model->degree <= kMaxPolynomialDegree && in.readDouble(model->scale) &&
           in.readDouble(model->offset);
}

Kernel* createPolynomial(SVM* svm, const ModelFileContents& model)
{
    auto* kernel = new PolynomialKernel(svm);
    kernel->setParameters(model.degree, model.scale, model.offset);
    return kernel;
}

void writePolynomial(std::ostream& out, Kernel& kernel)
{
    int degree = 0;
    double scale = 0.0;
    double offset = 0.0;
    static_cast<PolynomialKernel&>(kernel).getParameters(&degree, &scale, &offset);
    writeInt32(out, degree);
    writeDouble(out, scale);
    writeDouble(out, offset);
}

bool readGaussian(ByteReader& in, ModelFileContents* model)
{
    return in.readDouble(model->gaussian_std);
}

Kernel* createGaussian(SVM* svm, const ModelFileContents& model)
{
    auto* kernel = new GaussianKernel(svm);
    kernel->setStd(model.gaussian_std);
    return kernel;
}

void writeGaussian(std::ostream& out, Kernel& kernel)
{
    double deviation = 0.0;
    static_cast<GaussianKernel&>(kernel).getStd(&deviation);
    // The block holds std, not gamma: 10 for a gamma of 0.01.
    writeDouble(out, deviation);
}

bool readSigmoid(ByteReader& in, ModelFileContents* model)
{
    return in.readDouble(model->scale) && in.readDouble(model->offset);
}

Kernel* createSigmoid(SVM* svm, const ModelFileContents& model)
{
    auto* kernel = new SigmoidKernel(svm);
    kernel->setParameters(model.scale, model.offset);
    return kernel;
}

void writeSigmoid(std::ostream& out, Kernel& kernel)
{
    double scale = 0.0;
    double offset = 0.0;
    static_cast<SigmoidKernel&>(kernel).getParameters(&scale, &offset);
    writeDouble(out, scale);
    writeDouble(out, offset);
}

bool readUser(ByteReader& in, ModelFileContents* model)
{
    return in.readLine(kModelLineLimit, model->sigma_text);
}

Kernel* createUser(SVM* svm, const ModelFileContents& model)
{
    auto* kernel = new UserKernel(svm);
    kernel->setParameter(model.sigma_text);
    return kernel;
}

void writeUser(std::ostream& out, Kernel& kernel)
{
    std::string text;
    static_cast<UserKernel&>(kernel).getParameter(&text);
    // The newline marks the end of this variable-length block for readUser.
    out << text << '\n';
    out.flush();
}

const KernelFormat kKernelFormats[] = {
    {kDotKernel, readNothing, createDot, writeNothing},
    {kPolynomialKernel, readPolynomial, createPolynomial, writePolynomial},
    {kGaussianKernel, readGaussian, createGaussian, writeGaussian},
    {kSigmoidKernel, readSigmoid, createSigmoid, writeSigmoid},
    {kUserKernel, readUser, createUser, writeUser},
};

}  // namespace

const KernelFormat* findKernelFormat(std::int32_t type)
{
    for (const KernelFormat& format : kKernelFormats)
        if (format.type == type)
            return &format;
    // parseModelHead turns null into UnknownKernel, which is why installModelHead can use its
    // lookup unchecked.
    return nullptr;
}
