/*
 * Checks conversions between color spaces and between colors and spectra. Fourteen basis spectra
 * given at 32 wavelengths pass through resample() to 31 bands from 400 to 700 nm; one case prints
 * the results as C++ arrays and another compares them with the library's own tables. Further cases
 * test single conversions against fixed numbers, bit-exact summation and the handling of the
 * padding element after the last band. Two cases write files for a person to read and check
 * nothing. The reference data is constant and shared by both suites, so the cases do not depend on
 * their order.
 */
#include "foundation/image/color.h"
#include "foundation/image/colorspace.h"
#include "foundation/image/regularspectrum.h"
#include "foundation/math/vector.h"
#include "foundation/utility/gnuplotfile.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

using namespace foundation;

namespace foundation_colorspace_test
{
    // Smits' RGB-to-spectrum basis tabulated at 32 wavelengths from 380 to 720 nm.
    const double RGB2SpectLambda[32] =
    {
        380.0, 390.967743, 401.935486, 412.903229, 423.870972, 434.838715, 445.806458, 456.7742,
        467.741943, 478.709686, 489.677429, 500.645172, 511.612915, 522.580627, 533.54834, 544.516052,
        555.483765, 566.451477, 577.419189, 588.386902, 599.354614, 610.322327, 621.290039, 632.257751,
        643.225464, 654.193176, 665.160889, 676.128601, 687.096313, 698.064026, 709.031738, 720.0
    };

    // In this table and the thirteen after it, value i belongs to wavelength i of RGB2SpectLambda,
    // so neither order nor length can change on one side only. Some values lie slightly above 1 or
    // below 0; clamping them here would change the resampled bands and break the comparison with
    // the library tables.
    const double RGBRefl2SpectWhite[32] =
    {
        1.0618958571272863, 1.0615019980348779, 1.0614333087929595, 1.062271422176972,
        1.062203950592126, 1.0625057021860127, 1.0623932625127614, 1.0624707658036903,
        1.062504412901698, 1.0624361510647735, 1.0620689935796135, 1.0613163429865835,
        1.061033784000456, 1.061386576281863, 1.0614219764264392, 1.062033596165994,
        1.062549627082725, 1.0624319740972537, 1.0625247001706308, 1.0624280854281714,
        1.0624750232888216, 1.0625539427214878, 1.0625324349242324, 1.0623925091358661,
        1.0623651344730565, 1.0625254020772523, 1.0612275900220072, 1.0594255382976452,
        1.059981160142081, 1.0602506390328916, 1.0600924849846485, 1.0599589697039096
    };

    // High at short wavelengths and close to zero from about 610 nm on. The steep part lies
    // between 577 and 610 nm, where entries 18 to 21 fall from 1.045 to -0.008; resampling is most
    // sensitive to a misplaced value there.
    const double RGBRefl2SpectCyan[32] =
    {
        1.0519928680822626, 1.0334602669929902, 1.0126694124164881, 1.0350485688462652,
        1.0078673215686118, 1.0422279896205946, 1.0442594825801959, 1.0535242726724203,
        1.0180774507978143, 1.0442726225308945, 1.0529365979831231, 1.0537031177009089,
        1.0533905016750436, 1.0537778759891878, 1.0527095948450012, 1.0530445205169416,
        1.05505597040326, 1.0553669359869615, 1.0454302514007867, 0.6234899164988916,
        0.18038109345449418, -0.007630262357164832, -0.0001525360856174475, -0.007510039638968629,
        -0.0021711686296443573, 0.0006588248700120059, 0.012279339878744727, -0.004469303381671572,
        0.01711200217612907, 0.004816481653400264, 0.004630532040517813, 0.0038911894330774504
    };

    const double RGBRefl2SpectMagenta[32] =
    {
        0.9958675310329418, 0.9900004772848561, 0.9829395647682577, 0.9962812673649201,
        1.0198951022745382, 1.0166406312835368, 1.0220908278485985, 0.9965170204138851,
        1.0097766326933642, 1.0215420591876374, 0.6403195693115307, 0.0025014252142565585,
        0.006534202350140197, 0.002833209135502874, 2.297082656477416e-07, -0.00905915534442479,
        0.0033938869520762686, -0.0030639611209518315, 0.22203946059949686, 0.6314116744113587,
        0.9748097746408795, 0.9720955753069492, 1.0173767914430807, 0.9987524721615283,
        0.9470170561343985, 0.852586089899307, 0.9489786477946606, 0.9475219924908366,
        0.9960211403443308, 0.8633479140417035, 0.8957245409349908, 0.9195021334572696
    };

    const double RGBRefl2SpectYellow[32] =
    {
        0.005574062292492087, -0.004798283163144679, -0.005253963208857175, -0.006456629458990117,
        -0.005969266422133521, -0.00218387628092919, 0.016780857297622274, 0.09609624707849264,
        0.21217391985702702, 0.3616913930873924, 0.5396099434720999, 0.7440879270491599,
        0.922096137629618, 1.0460301107309442, 1.0513828155461862, 1.051198848671268,
        1.0510540147743783, 1.0517391824574869, 1.051604508294999, 1.0511941886713747,
        1.051159206221959, 1.051661462994065, 1.0514035715799959, 1.0515943616553423,
        1.0511464027387962, 1.0515123826340151, 1.0508872855855877, 1.0508917265695477,
        1.0477499807916666, 1.0493270102867953, 1.0436009685893162, 1.039228081703186
    };

    // Rises where the cyan table falls: entry 19, at 588.386902 nm, is 0.61 here and 0.62 there.
    // The negative entries between about 512 and 555 nm survive resampling, and the clamping case
    // needs them to have something to clamp.
    const double RGBRefl2SpectRed[32] =
    {
        0.10734910399387589, 0.11498436063334774, 0.1238086719107508, 0.11368605161457214,
        0.07899105523541076, 0.032205191930582196, -0.010797866670466456, 0.018052035218057993,
        0.005341161693548731, 0.01365521888214958, -0.005956687927001404, -0.0018439767912132399,
        -0.010571704722002756, -0.002937848759848212, -0.010790796576296202, -0.00802247450660714,
        -0.0022672366228970856, 0.007020042443841299, -0.008152360531463638, 0.607728411547505,
        0.9883159788748078, 0.9939165578514718, 1.0039338870875667, 0.9923453092537802,
        0.9992649000369063, 1.0084629591266463, 0.9835818078857187, 1.0084989014687373,
        0.9744587178965914, 0.9849109333069411, 0.9282638321810237, 0.8752558695640658
    };

    const double RGBRefl2SpectGreen[32] =
    {
        0.0018469827301870964, -0.005063682102950906, -0.012551469409743086, -0.009456148159379011,
        -0.012525479292101235, -0.007917283704159806, -0.007995763586225304, -0.009356069768431247,
        0.06546877929272196, 0.3957288313048627, 0.7524405840311658, 0.9637646406867145,
        0.9985440282887472, 0.999929776849156, 0.9993914360508043, 0.9999426912265015,
        0.9993916773487007, 0.9991118823743003, 0.9601960726394743, 0.6318624056881814,
        0.25797363144014757, 0.009401603754820227, -0.0030795762273438335, -0.0045225684044661535,
        -0.006893802019548494, -0.009034623468986012, -0.008591511083597833, -0.008367900738702728,
        -0.007863557480126534, 6.813752078389702e-05, 0.006324873671556351, 0.012643994828867952
    };

    const double RGBRefl2SpectBlue[32] =
    {
        0.9813367588240288, 0.9881265011848777, 0.9953396259126693, 0.995288385908037,
        0.9918145218628505, 1.0002581207135952, 0.9996851288755199, 0.999881496477395,
        0.9850406443215538, 0.7902982608700666, 0.5608220005460297, 0.33133439426044475,
        0.13692449485309266, 0.01891442206787439, -5.450814260601036e-06, -0.00042324505903261933,
        -0.0004199321796660724, 0.0017475685484618874, 0.003800176193678816, -0.0005509320719361037,
        -4.4164946968985614e-05, 0.00758769073068265, 0.025796025833057658, 0.03816847489055746,
        0.0494895054095405, 0.04959547994209831, 0.04981445890599182, 0.039840983511050046,
        0.03049452528854418, 0.021186022763551346, 0.006188034392300271, -0.008486643457793144
    };

    // Unlike the white reflectance table, which stays near 1.06, this one falls from about 1.157
    // at the short end to 0.88 at the long end. The two sets are therefore not interchangeable.
    const double RGBIllum2SpectWhite[32] =
    {
        1.1569574981124715, 1.1567666551279725, 1.1566191622639908, 1.1555798861701578,
        1.156217048872322, 1.1567676591885925, 1.1568021955266539, 1.1567675637150607,
        1.156356359469448, 1.1567055221242142, 1.1565130975756848, 1.1564331770004563,
        1.1568021676291789, 1.1473150350207317, 1.1339315201808773, 1.1293875181163815,
        1.1290518146320174, 1.0504869536224666, 1.0459701006729905, 0.993666521385737,
        0.9560169991233621, 0.9246744817861204, 0.9149997240812133, 0.8993941125230782,
        0.8954254950300115, 0.8887052901752419, 0.8822287776928981, 0.8799831910735136,
        0.8763504836304267, 0.8799967378353346, 0.88053582289975, 0.8812198376952735
    };

    const double RGBIllum2SpectCyan[32] =
    {
        1.1172340098827431, 1.1256973158476296, 1.1346082382511922, 1.1357315772009806,
        1.1356368307809834, 1.1361154182782456, 1.1362179713571723, 1.1364821929940523,
        1.1355106210789407, 1.136405663008288, 1.1360362503230268, 1.136012513116884,
        1.1354261901349971, 1.1363096728156006, 1.1355449770871826, 1.1353731574089487,
        1.1349498322465417, 1.1111110777354838, 0.9059877307068284, 0.6116074887935111,
        0.29539783454935836, 0.09595390875155743, -0.011650493442291172, -0.012144651023654557,
        -0.011147609859751058, -0.01199771923921437, -0.005050534942525612, -0.007998398737839509,
        -0.009467608821313556, -0.005485106711747139, -0.003923320264600764, -0.00224819146287717
    };

    const double RGBIllum2SpectMagenta[32] =
    {
        1.042345608469151, 1.0590395575506941, 1.0767542341339862, 1.0762711466971688,
        1.0795306588335714, 1.0743637651525764, 1.0727032375225258, 1.073245116971587,
        1.0823765636631357, 1.084054332915651, 0.9560759934268364, 0.5519791954795484,
        0.08419137043823269, 8.814104636018888e-05, -0.0023088554475214082, -0.0011249916573892059,
        5.571759702359061e-07, -0.0002724482519730582, 0.014466581644269835, 0.2588312418782939,
        0.5290798390911767, 0.9096661069955174, 1.0690571577759962, 1.0887322390534615,
        1.0637620381609565, 1.020180896586244, 1.0262204894601934, 1.0783094295974598,
        0.983363706090061, 1.0709622547397522, 1.0665179630104211, 1.0665580236558048
    };

    const double RGBIllum2SpectYellow[32] =
    {
        0.008483300016863043, 0.004318716388254923, -0.00012124909081952674, 0.00036525623300815406,
        -0.00025831519644600406, -4.942924710707564e-05, -0.0002449380267854597, -7.818773208908101e-05,
        0.04968988164068523, 0.4851596828323506, 1.0295727295782142, 1.033321320553124,
        1.0368098340802565, 1.0364885110575341, 1.0365423487586238, 1.0368602079302711,
        1.0365650412477385, 1.0363937199898732, 1.036720501754474, 1.0365239409218006,
        1.0361526632406295, 1.0348781248749344, 1.0042725656131568, 0.8421844189789447,
        0.7375939978798768, 0.6585313202201404, 0.6053166677464559, 0.595495999702201,
        0.5941798207313479, 0.5650294206578617, 0.5587811636321144, 0.5513486519099474
    };

    const double RGBIllum2SpectRed[32] =
    {
        0.05055946558683512, 0.05535561397284901, 0.060737516290166396, 0.05623086971155136,
        0.04616986739246633, 0.038012628023834476, 0.024424390109618756, 0.0038987728130282177,
        -0.0005613242710056105, 0.0009653118583054951, 0.0003732413231306805, -0.00043392102601700705,
        -9.315690705654527e-05, -0.00012335293822445868, -0.0001453935821035608, -0.00020058671849859655,
        -0.0004995046407834928, 0.027254961887269787, 0.1606746081332291, 0.3506973568716445,
        0.5735750767753384, 0.7639207144552501, 0.8914446282984967, 0.9639455546639981,
        0.9887942764104961, 0.9989750935358204, 0.986051310614611, 0.9953243792532686,
        0.974329463292868, 0.9912900633293736, 0.9879782879514324, 0.9856628999002445
    };

    const double RGBIllum2SpectGreen[32] =
    {
        0.07644789561771957, 0.042475216118999126, 0.006447898863111479, 0.007134608158336723,
        0.00021975109256445156, -3.715512515646731e-07, -0.021623137064127572, 0.015670468936764787,
        0.002802353801908513, 0.32494743685929733, 1.0164916727861055, 1.0329474127663334,
        1.0321584746656276, 1.0358666258839138, 1.0151239870023947, 1.0338076509374259,
        1.0371373141666522, 1.0361375179437102, 1.0229820485450918, 0.9691028527872396,
        -0.005178370914103986, 0.0011127015077351823, 0.0066670865120545516, 0.0007399906654799058,
        0.021591905854713107, 0.005147531943457582, 0.001457341490794389, 0.00016564031968711296,
        -0.0064357327866671485, 0.010526057345380162, 0.04590938576823315, 0.08014417996130366
    };

    const double RGBIllum2SpectBlue[32] =
    {
        1.0522765149181315, 1.0535677769240117, 1.055026323881048, 1.0530388856373312,
        1.0579933218401572, 1.0578443139615727, 1.0583136855118465, 1.057971281834697,
        1.0561885189057831, 1.0571401163323133, 1.042579703080793, 0.32603052421000134,
        -0.0019259758930358676, -0.0012961782096865013, -0.0014357601527245543, -0.0012961645036997681,
        -0.0019231807424296308, 0.0012623785453545174, -0.0016098129972527573, -0.0013028353429885668,
        -0.0017664760622505184, -0.001232397824323706, 0.010316941823755758, 0.03128449973715794,
        0.08877433222092831, 0.13873650527506784, 0.1553500521526247, 0.14878336989753566,
        0.16621869191447547, 0.16974436922894892, 0.15470003640409585, 0.1407636102325297
    };

    // Ties one reference spectrum to its counterpart in the library. m_values points to 32 samples
    // and m_table to 31 bands, which the loops read without a length check; m_name is the
    // identifier printed when the resampled array is written out. The pointers refer to constant
    // data and own nothing.
    struct BasisSpectrum
    {
        const double*   m_values;
        const char*     m_name;
        const float*    m_table;
    };

    // In a row, the name has to be that of the table beside it, because one case prints the name
    // and another reads the table. The size is fixed at 14: with a row removed, the last element
    // would be filled with null pointers, and the loops would still visit it.
    const BasisSpectrum BasisSpectra[14] =
    {
        { RGBRefl2SpectWhite, "RGBToSpectrumWhiteReflectanceTab", RGBToSpectrumWhiteReflectanceTab },
        { RGBRefl2SpectCyan, "RGBToSpectrumCyanReflectanceTab", RGBToSpectrumCyanReflectanceTab },
        { RGBRefl2SpectMagenta, "RGBToSpectrumMagentaReflectanceTab", RGBToSpectrumMagentaReflectanceTab },
        { RGBRefl2SpectYellow, "RGBToSpectrumYellowReflectanceTab", RGBToSpectrumYellowReflectanceTab },
        { RGBRefl2SpectRed, "RGBToSpectrumRedReflectanceTab", RGBToSpectrumRedReflectanceTab },
        { RGBRefl2SpectGreen, "RGBToSpectrumGreenReflectanceTab", RGBToSpectrumGreenReflectanceTab },
        { RGBRefl2SpectBlue, "RGBToSpectrumBlueReflectanceTab", RGBToSpectrumBlueReflectanceTab },
        { RGBIllum2SpectWhite, "RGBToSpectrumWhiteIlluminanceTab", RGBToSpectrumWhiteIlluminanceTab },
        { RGBIllum2SpectCyan, "RGBToSpectrumCyanIlluminanceTab", RGBToSpectrumCyanIlluminanceTab },
        { RGBIllum2SpectMagenta, "RGBToSpectrumMagentaIlluminanceTab", RGBToSpectrumMagentaIlluminanceTab },
        { RGBIllum2SpectYellow, "RGBToSpectrumYellowIlluminanceTab", RGBToSpectrumYellowIlluminanceTab },
        { RGBIllum2SpectRed, "RGBToSpectrumRedIlluminanceTab", RGBToSpectrumRedIlluminanceTab },
        { RGBIllum2SpectGreen, "RGBToSpectrumGreenIlluminanceTab", RGBToSpectrumGreenIlluminanceTab },
        { RGBIllum2SpectBlue, "RGBToSpectrumBlueIlluminanceTab", RGBToSpectrumBlueIlluminanceTab }
    };

    // Band i is at 400 + 10 * i nm, so band 16 is 560 nm. resample_and_write prints its wavelength
    // labels from the same formula instead of reading this array, so the two have to be changed
    // together.
    const double OutputWavelength[31] =
    {
        400.0, 410.0, 420.0, 430.0, 440.0, 450.0, 460.0, 470.0, 480.0, 490.0, 500.0,
        510.0, 520.0, 530.0, 540.0, 550.0, 560.0, 570.0, 580.0, 590.0, 600.0,
        610.0, 620.0, 630.0, 640.0, 650.0, 660.0, 670.0, 680.0, 690.0, 700.0
    };

    // The caller provides room for 31 doubles. The bound in the parameter is not enforced, because
    // an array parameter is only a pointer, so a shorter buffer would compile and be overrun.
    void resample(const size_t input_count, const double input_wavelengths[], const double input_values[], double output[31])
    {
        spectrum_to_spectrum(input_count, input_wavelengths, input_values, 31, OutputWavelength, output);
    }
}

TEST_SUITE(Foundation_Image_ColorSpace)
{
    using namespace foundation_colorspace_test;

    // Resamples one spectrum and prints it as a complete array definition. The file must already
    // be open for writing and stays open, so that several arrays can follow one another in it.
    void resample_and_write(
        FILE*               file,
        const size_t        input_count,
        const double        input_wavelengths[],
        const double        input_values[],
        const char*         name)
    {
        double output[31];
        resample(input_count, input_wavelengths, input_values, output);

        fprintf(file, "const float %s[31] =\n", name);
        fprintf(file, "{\n");

        for (size_t i = 0; i < 31; ++i)
        {
            // A leading space stands in for the minus sign to keep the columns aligned, and the
            // last of the 31 values gets a space instead of a comma. "%f" gives six decimals, the
            // precision at which the reference suite compares the library tables.
            fprintf(
                file,
                "    %s%ff%s         // %d nm\n",
                output[i] >= 0.0 ? " " : "",
                output[i],
                i < 30 ? "," : " ",
                static_cast<int>(400 + 10 * i));
        }

        fprintf(file, "};\n\n");
    }

    // Pairs the two arrays into the points that GnuplotFile plots. Both must hold at least count
    // values; a count of zero gives an empty vector.
    std::vector<Vector2d> zip(const double x[], const double y[], const size_t count)
    {
        std::vector<Vector2d> points;
        points.reserve(count);

        for (size_t i = 0; i < count; ++i)
            points.push_back(Vector2d(x[i], y[i]));

        return points;
    }

    // A measured-looking white at 10 nm steps, used as input by two cases. It agrees with the 4 nm
    // data of the plotting case: 420 nm is a sample there, and at 410 nm a cubic through four
    // neighbours gives (9 * (0.551 + 0.624) - (0.445 + 0.665)) / 16 = 0.591563.
    RegularSpectrum31f get_white_spectrum()
    {
        const float Values[31] =
        {
            0.343f, 0.591563f, 0.687f, 0.72025f, 0.745f, 0.751188f, 0.765f, 0.747312f, 0.745f, 0.7515f, 0.747f,
            0.735625f, 0.725f, 0.729312f, 0.743f, 0.739f, 0.733f, 0.724813f, 0.764f, 0.733563f, 0.74f,
            0.751063f, 0.744f, 0.739438f, 0.712f, 0.731f, 0.707f, 0.7405f, 0.751f, 0.725438f, 0.737f
        };

        return RegularSpectrum31f(Values);
    }

    TEST_CASE(ResampleReferenceBasisSpectra)
    {
        // The path is relative to the working directory and fopen does not create missing folders.
        // When the file cannot be opened the case ends quietly, since it checks nothing and only
        // produces output.
        FILE* file = fopen("unit tests/outputs/test_colorspace_basis_spectra.cpp", "wt");
        if (file == nullptr)
            return;

        for (const BasisSpectrum& basis : BasisSpectra)
            resample_and_write(file, 32, RGB2SpectLambda, basis.m_values, basis.m_name);

        fclose(file);
    }

    TEST_CASE(TestHSVToLinearRGBConversion)
    {
        EXPECT_FEQ(Color3d(0.0, 0.0, 0.0), hsv_to_linear_rgb(Color3d(0.0, 0.0, 0.0)));
        EXPECT_FEQ(Color3d(1.0, 0.0, 0.0), hsv_to_linear_rgb(Color3d(0.0, 1.0, 1.0)));
        EXPECT_FEQ(Color3d(0.75, 0.75, 0.0), hsv_to_linear_rgb(Color3d(60.0, 1.0, 0.75)));
        EXPECT_FEQ(Color3d(0.0, 0.5, 0.0), hsv_to_linear_rgb(Color3d(120.0, 1.0, 0.5)));
        EXPECT_FEQ(Color3d(0.5, 0.5, 1.0), hsv_to_linear_rgb(Color3d(240.0, 0.5, 1.0)));
        // Hue is in degrees, saturation and value in [0, 1]. The largest component is the value,
        // 0.75, and the smallest is 0.75 * (1 - 2/3) = 0.25; at 300 degrees red and blue share the
        // largest.
        EXPECT_FEQ(Color3d(0.75, 0.25, 0.75), hsv_to_linear_rgb(Color3d(300.0, 2.0/3.0, 0.75)));
    }

    TEST_CASE(TestLinearRGBToHSVConversion)
    {
        // Black has no hue, and its saturation would be 0 / 0. Both are expected as 0, so the
        // conversion has to treat a maximum of zero separately.
        EXPECT_FEQ(Color3d(0.0, 0.0, 0.0), linear_rgb_to_hsv(Color3d(0.0, 0.0, 0.0)));
        EXPECT_FEQ(Color3d(0.0, 1.0, 1.0), linear_rgb_to_hsv(Color3d(1.0, 0.0, 0.0)));
        EXPECT_FEQ(Color3d(60.0, 1.0, 0.75), linear_rgb_to_hsv(Color3d(0.75, 0.75, 0.0)));
        EXPECT_FEQ(Color3d(120.0, 1.0, 0.5), linear_rgb_to_hsv(Color3d(0.0, 0.5, 0.0)));
        EXPECT_FEQ(Color3d(240.0, 0.5, 1.0), linear_rgb_to_hsv(Color3d(0.5, 0.5, 1.0)));
        EXPECT_FEQ(Color3d(300.0, 2.0 / 3.0, 0.75), linear_rgb_to_hsv(Color3d(0.75, 0.25, 0.75)));
    }

    TEST_CASE(TestHSLToLinearRGBConversion)
    {
        EXPECT_FEQ(Color3d(0.0, 0.0, 0.0), hsl_to_linear_rgb(Color3d(0.0, 0.0, 0.0)));
        EXPECT_FEQ(Color3d(1.0, 0.0, 0.0), hsl_to_linear_rgb(Color3d(0.0, 1.0, 0.5)));
        EXPECT_FEQ(Color3d(0.75, 0.75, 0.0), hsl_to_linear_rgb(Color3d(60.0, 1.0, 0.375)));
        EXPECT_FEQ(Color3d(0.0, 0.5, 0.0), hsl_to_linear_rgb(Color3d(120.0, 1.0, 0.25)));
        EXPECT_FEQ(Color3d(0.5, 0.5, 1.0), hsl_to_linear_rgb(Color3d(240.0, 1.0, 0.75)));
        // The spread between largest and smallest component is (1 - |2 * 0.5 - 1|) * 0.5 = 0.5,
        // centred on the lightness 0.5. That gives 0.75 for red and blue and 0.25 for green.
        EXPECT_FEQ(Color3d(0.75, 0.25, 0.75), hsl_to_linear_rgb(Color3d(300.0, 0.5, 0.5)));
    }

    TEST_CASE(TestLinearRGBToHSLConversion)
    {
        EXPECT_FEQ(Color3d(0.0, 0.0, 0.0), linear_rgb_to_hsl(Color3d(0.0, 0.0, 0.0)));
        EXPECT_FEQ(Color3d(0.0, 1.0, 0.5), linear_rgb_to_hsl(Color3d(1.0, 0.0, 0.0)));
        EXPECT_FEQ(Color3d(60.0, 1.0, 0.375), linear_rgb_to_hsl(Color3d(0.75, 0.75, 0.0)));
        EXPECT_FEQ(Color3d(120.0, 1.0, 0.25), linear_rgb_to_hsl(Color3d(0.0, 0.5, 0.0)));
        // Lightness is the mean of the extremes, (0.5 + 1) / 2 = 0.75, and saturation is the
        // spread 0.5 divided by 1 - |2 * 0.75 - 1| = 0.5, hence 1. The same color has a saturation
        // of 0.5 in HSV, so the two cannot be swapped.
        EXPECT_FEQ(Color3d(240.0, 1.0, 0.75), linear_rgb_to_hsl(Color3d(0.5, 0.5, 1.0)));
        EXPECT_FEQ(Color3d(300.0, 0.5, 0.5), linear_rgb_to_hsl(Color3d(0.75, 0.25, 0.75)));
    }

    TEST_CASE(TestCIEXYZToLinearRGBConversion)
    {
        // Color3d also carries X, Y and Z, in that order. Nothing in the type tells the spaces
        // apart, so passing a color to the wrong conversion compiles.
        const Color3d linear_rgb = ciexyz_to_linear_rgb(Color3d(0.5, 0.7, 0.2));

        EXPECT_FEQ_EPS(Color3d(0.44452747702598583, 0.8368768990039825, 0.09645611047744754), linear_rgb, 1.0e-6);
    }

    TEST_CASE(TestLinearRGBToCIEXYZConversion)
    {
        // The input is the expected output of the opposite conversion, so the two cases together
        // check that the matrices undo each other.
        const Color3d ciexyz = linear_rgb_to_ciexyz(Color3d(0.44452747702598583, 0.8368768990039825, 0.09645611047744754));

        EXPECT_FEQ_EPS(Color3d(0.5, 0.7, 0.2), ciexyz, 1.0e-5);
    }

    TEST_CASE(TestCIEXYZToCIExyYConversion)
    {
        const Color3d ciexyy = ciexyz_to_ciexyy(Color3d(0.5, 0.7, 0.2));

        // The sum X + Y + Z is 1.4, so x = 0.5 / 1.4 = 0.357143 and y = 0.7 / 1.4 = 0.5. The third
        // component is Y, carried over unchanged, because x and y alone have lost the brightness.
        EXPECT_FEQ_EPS(Color3d(0.357143, 0.5, 0.7), ciexyy, 1.0e-6);
    }

    TEST_CASE(TestCIExyYToCIEXYZConversion)
    {
        // X = x * Y / y = 0.357143 * 1.4 and Z = (1 - x - y) * Y / y = 0.142857 * 1.4. The input x
        // is rounded to six decimals, which the tolerance has to absorb.
        const Color3d ciexyz = ciexyy_to_ciexyz(Color3d(0.357143, 0.5, 0.7));

        EXPECT_FEQ_EPS(Color3d(0.5, 0.7, 0.2), ciexyz, 1.0e-5);
    }

    TEST_CASE(TestLinearRGBTosRGBConversion)
    {
        const Color3d srgb = linear_rgb_to_srgb(Color3d(0.5, 0.7, 0.2));

        // For 0.5 the sRGB curve gives 1.055 * 0.5^(1 / 2.4) - 0.055 = 0.735357. The three inputs
        // lie on the power part of the curve, so its linear part near black is not covered here.
        EXPECT_FEQ_EPS(Color3d(0.7353569830524495, 0.85430583154494, 0.48452920448170694), srgb, 1.0e-6);
    }

    TEST_CASE(TestsRGBToLinearRGBConversion)
    {
        const Color3d linear_rgb = srgb_to_linear_rgb(Color3d(0.7353569830524495, 0.85430583154494, 0.48452920448170694));

        EXPECT_FEQ_EPS(Color3d(0.5, 0.7, 0.2), linear_rgb, 1.0e-6);
    }

    TEST_CASE(TestFastLinearRGBTosRGBConversion)
    {
        const Color3f srgb = fast_linear_rgb_to_srgb(Color3f(0.5f, 0.7f, 0.2f));

        // These are the values of the approximation, not of the exact curve: the second component
        // is 0.854277 against an exact 0.854306. The difference exceeds the tolerance, so putting
        // the exact numbers here would make the case fail.
        EXPECT_FEQ_EPS(Color3f(0.735361f, 0.854277f, 0.484509f), srgb, 1.0e-5f);
    }

    TEST_CASE(TestFastsRGBToLinearRGBConversion)
    {
        const Color3f linear_rgb = fast_srgb_to_linear_rgb(Color3f(0.735357f, 0.854306f, 0.484529f));

        // The second component, 0.69986, is about 0.00014 below the exact 0.7, again beyond the
        // tolerance. Changing the approximation means changing these numbers too.
        EXPECT_FEQ_EPS(Color3f(0.499996f, 0.69986f, 0.199976f), linear_rgb, 1.0e-5f);
    }

    TEST_CASE(TestSpectrumToCIEXYZConversion)
    {
        // LightingConditions combines an illuminant with color matching functions ahead of time,
        // so the conversion needs only the reflectance. Its scale gives a perfect reflector Y = 1,
        // which makes the Y of 0.73824 here a weighted mean of the spectrum's values.
        const LightingConditions lighting_conditions(IlluminantCIED65, XYZCMFCIE19312Deg);
        const Color3f ciexyz = spectrum_to_ciexyz(lighting_conditions, get_white_spectrum());

        EXPECT_FEQ_EPS(Color3f(0.70148f, 0.73824f, 0.804104f), ciexyz, 1.0e-6f);
    }

    TEST_CASE(TestCIEXYZReflectanceToSpectrumConversion)
    {
        const float ExpectedSpectrumValues[31] =
        {
            0.76814f, 0.768643f, 0.76874f, 0.768869f, 0.769037f, 0.769489f, 0.770708f, 0.772643f,
            0.775606f, 0.778692f, 0.781363f, 0.783471f, 0.785352f, 0.785766f, 0.786007f, 0.786419f,
            0.786571f, 0.786511f, 0.786198f, 0.784935f, 0.783728f, 0.782956f, 0.782881f, 0.78279f,
            0.782736f, 0.782879f, 0.782436f, 0.781264f, 0.780612f, 0.781049f, 0.781204f
        };

        RegularSpectrum31f spectrum;
        // Many spectra share the same three XYZ values, so this direction has no unique answer.
        // The expected bands pin down the one the function chooses: a smooth curve staying between
        // 0.768 and 0.787 for this nearly neutral color.
        ciexyz_reflectance_to_spectrum(Color3f(0.699385f, 0.738633f, 0.790319f), spectrum);

        EXPECT_FEQ_EPS(RegularSpectrum31f(ExpectedSpectrumValues), spectrum, 1.0e-6f);
    }

    TEST_CASE(TestSpectrumToSpectrumConversion)
    {
        float InputWavelength[31];
        for (size_t i = 0; i < 31; ++i)
            InputWavelength[i] = 400.0f + 10.0f * i;

        const RegularSpectrum31f input_spectrum = get_white_spectrum();
        const float OutputWavelengths[4] = { 400.0f, 500.0f, 600.0f, 700.0f };

        RegularSpectrum<float, 4> output_spectrum;
        // The function works on raw arrays, so the address of the first band is passed with an
        // explicit count: 31 bands are read and 4 are written.
        spectrum_to_spectrum(31, InputWavelength, &input_spectrum[0], 4, OutputWavelengths, &output_spectrum[0]);

        const float Expected[4] = { 0.343f, 0.747f, 0.74f, 0.737f };
        // The requested wavelengths are input samples 0, 10, 20 and 30, so interpolation has to
        // return those samples. The extra parentheses keep the macro from splitting its first
        // argument at the comma in the template arguments.
        EXPECT_FEQ_EPS((RegularSpectrum<float, 4>(Expected)), output_spectrum, 1.0e-6f);
    }

    // Draws five spectra before and after resampling, for inspection by eye. They differ in step,
    // range and sharpness; nothing is compared, so a bad resampling shows up in the plots and not
    // as a failure.
    TEST_CASE(GeneratePlotFilesToVisualizeSpectrumResampling)
    {
        // Sample 75 is at 400 + 4 * 75 = 700 nm, so the input spans exactly the output range and
        // no band needs a value from outside it.
        double InputSpectrumWavelength[76];
        for (size_t i = 0; i < 76; ++i)
            InputSpectrumWavelength[i] = 400.0 + 4.0 * i;

        const double InputWhiteSpectrum[76] =
        {
            0.343, 0.445, 0.551, 0.624, 0.665, 0.687, 0.708, 0.723, 0.715, 0.71, 0.745, 0.758, 0.739, 0.767,
            0.777, 0.765, 0.751, 0.745, 0.748, 0.729, 0.745, 0.757, 0.753, 0.75, 0.746, 0.747, 0.735, 0.732,
            0.739, 0.734, 0.725, 0.721, 0.733, 0.725, 0.732, 0.743, 0.744, 0.748, 0.728, 0.716, 0.733, 0.726,
            0.713, 0.74, 0.754, 0.764, 0.752, 0.736, 0.734, 0.741, 0.74, 0.732, 0.745, 0.755, 0.751, 0.744,
            0.731, 0.733, 0.744, 0.731, 0.712, 0.708, 0.729, 0.73, 0.727, 0.707, 0.703, 0.729, 0.75, 0.76,
            0.751, 0.739, 0.724, 0.73, 0.74, 0.737
        };

        const double InputGreenSpectrum[76] =
        {
            0.092, 0.092, 0.092, 0.092, 0.092, 0.092, 0.092, 0.092,
            0.093, 0.093, 0.094, 0.095, 0.097, 0.099, 0.103, 0.108,
            0.115, 0.124, 0.136, 0.152, 0.171, 0.194, 0.220, 0.251,
            0.283, 0.318, 0.353, 0.387, 0.418, 0.444, 0.464, 0.477,
            0.481, 0.477, 0.464, 0.444, 0.418, 0.387, 0.353, 0.318,
            0.283, 0.251, 0.220, 0.194, 0.171, 0.152, 0.136, 0.124,
            0.115, 0.108, 0.103, 0.099, 0.097, 0.096, 0.096, 0.096,
            0.097, 0.098, 0.099, 0.101, 0.103, 0.105, 0.107, 0.110,
            0.113, 0.116, 0.119, 0.123, 0.127, 0.131, 0.135, 0.139,
            0.144, 0.149, 0.154, 0.159
        };
    
        const double InputRedSpectrum[76] =
        {
            0.040, 0.040, 0.040, 0.040, 0.040, 0.040, 0.040, 0.040,
            0.040, 0.040, 0.040, 0.040, 0.040, 0.040, 0.040, 0.040,
            0.040, 0.040, 0.040, 0.040, 0.040, 0.040, 0.040, 0.040,
            0.040, 0.040, 0.040, 0.040, 0.040, 0.040, 0.041, 0.041,
            0.041, 0.041, 0.042, 0.043, 0.044, 0.045, 0.047, 0.050,
            0.054, 0.060, 0.067, 0.077, 0.091, 0.108, 0.131, 0.160,
            0.196, 0.238, 0.285, 0.336, 0.387, 0.436, 0.481, 0.520,
            0.552, 0.578, 0.598, 0.614, 0.625, 0.634, 0.640, 0.645,
            0.648, 0.651, 0.653, 0.654, 0.655, 0.655, 0.656, 0.656,
            0.656, 0.657, 0.657, 0.642
        };
    
        // These samples run from 380 to 1100 nm in steps of 10, so a large part lies beyond the
        // last output band. The values reach about 50: resampling does not require a spectrum to
        // stay within [0, 1].
        const double InputCameraResponse[73] =
        {
            0.0000, 0.0000, 2.7262, 4.5846, 6.9099, 7.5694, 8.9413, 10.2680,
            11.5595, 12.8226, 14.0618, 15.2805, 16.4813, 17.6663, 18.8369, 19.9947,
            21.1406, 22.2757, 23.4008, 24.5166, 25.6236, 26.7225, 27.8137, 28.8977,
            29.9749, 31.0455, 32.1100, 33.1686, 34.2216, 35.2692, 36.3117, 37.3492,
            38.3819, 39.4101, 40.4339, 41.4535, 42.4689, 43.4804, 44.4880, 45.4920,
            46.4923, 47.4891, 48.4825, 49.4727, 50.4596, 50.2873, 49.7714, 48.9155,
            47.7256, 46.2096, 44.3779, 42.2431, 39.8197, 37.1243, 34.1754, 30.9929,
            27.5988, 24.0161, 20.2694, 16.3842, 12.3871, 8.3054, 4.1669, 0.0000,
            0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000,
            0.0000
        };
    
        double InputCameraResponseWavelength[73];
        for (size_t i = 0; i < 73; ++i)
            InputCameraResponseWavelength[i] = 380.0 + 10.0 * i;

        // An emission spectrum of a light source sampled every 0.3176 nm.
        double InputSourceSpectrumWavelength[1024];
        double InputSourceSpectrum[1024];
        for (size_t k = 0; k < 1024; ++k)
        {
            // The last sample, k = 1023, is at 386 + 1023 * 0.3176 = 710.9048 nm, so both ends of
            // the output range are covered.
            const double l = 386.0 + k * 0.3176;
            InputSourceSpectrumWavelength[k] = l;
            // A floor of 4 carries a narrow peak of height 45 at 450 nm and a broad one of height
            // 25 at 600 nm. Their standard deviations are 10 and 50 nm, so the narrow peak spans
            // only a few of the 10 nm output bands.
            InputSourceSpectrum[k] =
                4.0 + 45.0 * std::exp(-(l - 450.0) * (l - 450.0) / 200.0)
                    + 25.0 * std::exp(-(l - 600.0) * (l - 600.0) / 5000.0);
        }
        // The formula gives about 4.003 at the first sample and 6.14 at the last. Both
        // replacements lie outside 400 to 700 nm, but they are part of the data and appear at the
        // ends of the plotted input curve.
        InputSourceSpectrum[0] = 4.92835727367249;
        InputSourceSpectrum[1023] = 29.1559989878437;

        // Describes one plot. The data pointers refer to arrays local to the case and must not
        // outlive it, and m_count has to match both of them because resample() and zip() trust it.
        struct Plot
        {
            const char*     m_title;
            const double*   m_wavelengths;
            const double*   m_values;
            size_t          m_count;
            const char*     m_filename;
        };

        const Plot Plots[] =
        {
            { "White Spectrum", InputSpectrumWavelength, InputWhiteSpectrum, 76, "unit tests/outputs/test_colorspace_white.gnuplot" },
            { "Green Spectrum", InputSpectrumWavelength, InputGreenSpectrum, 76, "unit tests/outputs/test_colorspace_green.gnuplot" },
            { "Red Spectrum", InputSpectrumWavelength, InputRedSpectrum, 76, "unit tests/outputs/test_colorspace_red.gnuplot" },
            { "Camera Response", InputCameraResponseWavelength, InputCameraResponse, 73, "unit tests/outputs/test_colorspace_camera.gnuplot" },
            { "Light Source Emission Spectrum", InputSourceSpectrumWavelength, InputSourceSpectrum, 1024, "unit tests/outputs/test_colorspace_light.gnuplot" }
        };

        for (const Plot& p : Plots)
        {
            double output[31];
            resample(p.m_count, p.m_wavelengths, p.m_values, output);

            // A new object for each spectrum keeps the curves of one plot out of the next.
            GnuplotFile plotfile;
            plotfile.set_title(p.m_title);
            plotfile.set_xlabel("Wavelength (nm)");

            plotfile
                .new_plot()
                .set_points(zip(p.m_wavelengths, p.m_values, p.m_count))
                .set_title("Input")
                .set_color("gray");

            // The resampled curve is added after the input, so gnuplot draws it on top, where
            // differences from the gray curve are visible.
            plotfile
                .new_plot()
                .set_points(zip(OutputWavelength, output, 31))
                .set_title("Output")
                .set_color("red");

            // Writing comes last, once the titles and both curves are in place.
            plotfile.write(p.m_filename);
        }
    }
}

TEST_SUITE(Foundation_Image_ColorSpace_Reference)
{
    using namespace foundation_colorspace_test;

    TEST_CASE(BasisSpectra_ResampledTo31Bands_GiveLibraryTablesToSixDecimals)
    {
        for (const BasisSpectrum& basis : BasisSpectra)
        {
            double output[31];
            resample(32, RGB2SpectLambda, basis.m_values, output);

            // The flag gathers the result over 31 bands, so a spectrum gives a single check, and
            // once false it stays false.
            bool same = true;
            for (size_t i = 0; i < 31; ++i)
            {
                char resampled[32], table[32];
                // Values are compared as printed text, the form in which resample_and_write
                // produces them. Comparing numbers would need a tolerance, because the library
                // tables are floats holding rounded decimals. The text comparison is strict about
                // sign: "-0.000000" and "0.000000" differ.
                snprintf(resampled, sizeof(resampled), "%f", output[i]);
                snprintf(table, sizeof(table), "%f", static_cast<double>(basis.m_table[i]));
                same = same && std::string(resampled) == std::string(table);
            }

            EXPECT_TRUE(same);
        }
    }

    TEST_CASE(SpectrumToCIEXYZ_GivenPerfectWhiteReflector_GivesD65WhitePoint)
    {
        const LightingConditions lighting_conditions(IlluminantCIED65, XYZCMFCIE19312Deg);
        // A reflectance of 1 in each band returns the illuminant's own color. Y is exactly the
        // scale of the lighting conditions, 1, while X and Z give the bluish tint of D65.
        const Color3f ciexyz = spectrum_to_ciexyz(lighting_conditions, RegularSpectrum31f(1.0f));

        EXPECT_FEQ_EPS(Color3f(0.9494f, 1.0f, 1.0871f), ciexyz, 1.0e-4f);

        float standard[3];
        const RegularSpectrum31f ones(1.0f);
        spectrum_to_ciexyz_standard(&ones[0], standard);
        // The standard variant takes no lighting conditions and writes three floats through a
        // pointer. Only Y is compared with the result above, so the case says nothing about its X
        // and Z.
        EXPECT_FEQ(ciexyz.g, standard[1]);

        // A default-constructed spectrum leaves its padding unset: it must not be read.
        RegularSpectrum31f unset_padding(1.0f);
        // Samples is 31, so this writes the element after the last band. NaN spreads through any
        // sum that includes it and compares unequal to everything, so a single read of the padding
        // would fail the next check.
        unset_padding[RegularSpectrum31f::Samples] = std::numeric_limits<float>::quiet_NaN();
        EXPECT_EQ(ciexyz, spectrum_to_ciexyz(lighting_conditions, unset_padding));
    }

    // The sums run band after band, so that images keep their bits whatever the
    // arithmetic is made of: each channel equals the plain running sum.
    TEST_CASE(SpectrumToCIEXYZ_SumsTheBandsInOrder)
    {
        const LightingConditions lighting_conditions(IlluminantCIED65, XYZCMFCIE19312Deg);

        // Because 7 and 31 share no factor, (w * 7) % 31 takes each value from 0 to 30 once, in
        // scattered order. The bands therefore go up and down between 0.013 and about 7.32, and
        // their sums need rounding, so a different order of addition can change the last bits.
        RegularSpectrum31f spectrum;
        for (std::size_t w = 0; w < RegularSpectrum31f::Samples; ++w)
            spectrum[w] = 0.013f + 0.731f * static_cast<float>((w * 7) % 31) / 3.0f;

        float expected[3] = { 0.0f, 0.0f, 0.0f };
        // m_cmf is indexed by band and then channel, the reverse of the XYZCMF tables. It already
        // includes the illuminant and the scale, so one product per band is enough. The sum has to
        // stay in float: accumulating in double would round differently and break the exact
        // comparison.
        for (std::size_t w = 0; w < RegularSpectrum31f::Samples; ++w)
        {
            for (std::size_t c = 0; c < 3; ++c)
                expected[c] += lighting_conditions.m_cmf[w][c] * spectrum[w];
        }

        const Color3f ciexyz = spectrum_to_ciexyz(lighting_conditions, spectrum);
        EXPECT_EQ(expected[0], ciexyz.r);
        EXPECT_EQ(expected[1], ciexyz.g);
        EXPECT_EQ(expected[2], ciexyz.b);

        // The same from a padded storage, whose padding band is not summed.
        alignas(16) float storage[32];
        for (std::size_t w = 0; w < RegularSpectrum31f::Samples; ++w)
            storage[w] = spectrum[w];
        // The storage has 32 floats, eight groups of four, so code working on four at a time can
        // load the last group whole. It may load this element but must leave it out of the sum.
        storage[31] = std::numeric_limits<float>::quiet_NaN();

        const Color3f from_storage = spectrum_to_ciexyz(lighting_conditions, storage);
        EXPECT_EQ(expected[0], from_storage.r);
        EXPECT_EQ(expected[1], from_storage.g);
        EXPECT_EQ(expected[2], from_storage.b);
    }

    TEST_CASE(LinearRGBReflectanceToSpectrum_GivesBasisCombinations)
    {
        RegularSpectrum31f spectrum;

        // The conversion builds a color from the white spectrum scaled by the smallest component,
        // then a secondary and a primary color for what remains. Here white takes everything and
        // the other two weights are 0, so the white basis must come back exactly.
        linear_rgb_reflectance_to_spectrum(Color3f(1.0f, 1.0f, 1.0f), spectrum);
        EXPECT_EQ(RGBToSpectrumWhiteReflectance, spectrum);

        linear_rgb_reflectance_to_spectrum(Color3f(0.0f, 0.0f, 0.0f), spectrum);
        EXPECT_EQ(RegularSpectrum31f(0.0f), spectrum);

        // With two components at zero, white and the secondary color get no weight and only the
        // red basis is left.
        linear_rgb_reflectance_to_spectrum(Color3f(1.0f, 0.0f, 0.0f), spectrum);
        EXPECT_EQ(RGBToSpectrumRedReflectance, spectrum);

        // Red smallest, green equal to blue: white and cyan.
        linear_rgb_reflectance_to_spectrum(Color3f(0.2f, 0.5f, 0.5f), spectrum);
        RegularSpectrum31f expected;
        for (size_t i = 0; i < 31; ++i)
        {
            // The smallest component, 0.2, scales white. Green and blue both have 0.3 left, which
            // goes to cyan, and the difference between them, zero, goes to blue.
            expected[i] = 0.2f * RGBToSpectrumWhiteReflectance[i];
            // The expression keeps its order and its zero term because the comparison is exact.
            // Adding white last, or folding 0.5f - 0.2f into 0.3f, could change the last bit.
            expected[i] += (0.5f - 0.2f) * RGBToSpectrumCyanReflectance[i] + 0.0f * RGBToSpectrumBlueReflectance[i];
        }
        EXPECT_EQ(expected, spectrum);
    }

    TEST_CASE(ClampLowInPlace_RaisesNegativeBandsOnly)
    {
        RegularSpectrum31f spectrum;
        // Pure red reproduces the red basis spectrum, whose negative bands give the clamp
        // something to do.
        linear_rgb_reflectance_to_spectrum(Color3f(1.0f, 0.0f, 0.0f), spectrum);
        clamp_low_in_place(spectrum, 0.0f);

        bool ok = true;
        for (size_t i = 0; i < 31; ++i)
        {
            const float original = RGBToSpectrumRedReflectanceTab[i];
            // Bands that were not negative must keep their exact value, including those above zero
            // by a tiny amount.
            ok = ok && spectrum[i] == (original < 0.0f ? 0.0f : original);
        }
        EXPECT_TRUE(ok);
    }

    TEST_CASE(ReferenceSpectra_HoldPublishedValuesAndZeroPadding)
    {
        // Index 16 is 560 nm, where CIE illuminants are by convention scaled to 100. A table
        // shifted by one band would miss that value.
        EXPECT_EQ(100.0f, IlluminantCIED65[16]);
        EXPECT_EQ(100.0f, IlluminantCIEA[16]);
        // Index 31 is the padding after the last band. Holding zero there means that code working
        // on 32 elements adds nothing to a sum.
        EXPECT_EQ(0.0f, IlluminantCIED65[31]);
        // The color matching tables are indexed by channel and then band: this is the y function
        // at 560 nm.
        EXPECT_EQ(0.995f, XYZCMFCIE19312Deg[1][16]);
        EXPECT_EQ(0.0f, XYZCMFCIE196410Deg[2][31]);
        EXPECT_EQ(0.037981f, XYZCMFCIE1931JuddVos2Deg[0][0]);
        EXPECT_EQ(0.995f, XYZCMFCIE1931JuddVos2Deg[1][16]);
        EXPECT_EQ(0.0f, XYZCMFCIE1931JuddVos2Deg[2][31]);
        EXPECT_EQ(94.8f, DaylightS0[0]);
    }

    TEST_CASE(ColorSpaceName_GivesNamesAndEmptyForOtherValues)
    {
        EXPECT_EQ(std::string("spectral"), std::string(color_space_name(ColorSpaceSpectral)));
        EXPECT_EQ(std::string("linear_rgb"), std::string(color_space_name(ColorSpaceLinearRGB)));
        // A value that names no color space must give an empty string and not a null pointer,
        // because constructing std::string from null is undefined.
        EXPECT_EQ(std::string(), std::string(color_space_name(static_cast<ColorSpace>(7))));
    }

    TEST_CASE(SpectrumToSpectrum_GivenOneOrTwoSamples_HoldsOrInterpolatesLinearly)
    {
        const double one_w[1] = { 500.0 };
        const double one_v[1] = { 0.25 };
        const double two_w[2] = { 400.0, 500.0 };
        const double two_v[2] = { 0.0, 1.0 };
        const double points[3] = { 300.0, 425.0, 600.0 };

        double one_out[3], two_out[3];
        // A single sample has no neighbour to interpolate with, so its value is held at each
        // requested wavelength, on both sides of 500 nm.
        spectrum_to_spectrum(1, one_w, one_v, 3, points, one_out);
        // Working space with one element per input sample. The argument is optional: the call
        // above leaves it out.
        double work[2];
        spectrum_to_spectrum(2, two_w, two_v, 3, points, two_out, work);

        const double expected_one[3] = { 0.25, 0.25, 0.25 };
        // At 300 and 600 nm the nearest end sample is held, with no extrapolation; at 425 nm the
        // value is (425 - 400) / (500 - 400) = 0.25.
        const double expected_two[3] = { 0.0, 0.25, 1.0 };
        EXPECT_ARRAY_FEQ(expected_one, one_out);
        EXPECT_ARRAY_FEQ(expected_two, two_out);
    }

    TEST_CASE(IsSaturated_GivenBandJustOutsideUnitRange_ReturnsFalse)
    {
        RegularSpectrum31f s(0.5f);
        // Only the last band leaves the unit range, and only by 0.0001. A loop that stopped one
        // band early, or a comparison with a wider tolerance, would miss it.
        s[30] = 1.0001f;
        EXPECT_FALSE(is_saturated(s));

        // The same band now falls just below 0, which tests the lower limit on its own because the
        // upper one is no longer exceeded.
        s[30] = -0.0001f;
        EXPECT_FALSE(is_saturated(s));
    }
}
